// The process-wide event holder: it runs the pipeline for the dialog's send worker and
// installs the pipeline's built-in texts in the worker's language object, connects the
// uploader's work events with the send worker whose upload is in progress, and breaks
// the connection when that worker has been cancelled.
#pragma once

#include "report/send_worker.h"
#include "report/work_events.h"
#include "ui/forms/report_send_handlers.h"

#include <cstdint>

namespace tolvex::app {

using report::IWorkConnection;
using report::TWorkMode;
using report::wmRead;
using report::wmWrite;

class TEventsContainer : public report::IWorkEvents, public forms::IReportSendHandlers {
 public:
  // The worker whose upload is in progress, or none. Not owned; set and cleared by the
  // uploader on the thread that uploads.
  report::ISendReportWorker* CurrentSendThread = nullptr;

  void SetCurrentSendThread(report::ISendReportWorker* worker) override { CurrentSendThread = worker; }
  // The maximum of the work that begins (low 32 bits) goes to the current worker.
  void SendWorkBegin(IWorkConnection* ASender, TWorkMode AWorkMode, int64_t AWorkCountMax) override;
  // Progress (low 32 bits) goes to the current worker; a cancelled worker disconnects ASender.
  void SendWork(IWorkConnection* ASender, TWorkMode AWorkMode, int64_t AWorkCount) override;

  // For a send worker (anything else: nothing happens): runs PrepareAndSendReport with
  // the worker's report and the worker; result 0 sets its FSuccess, any other result N
  // its FErrorMessage to the text of "msgMakeDumpError" + N (the built-in English text
  // when the language gives none). A worker without a report raises std::invalid_argument.
  void DoReportSendRequest(forms::TKvThread* Sender) override;
  // For a send worker whose language object exists: stores the fifteen built-in English
  // texts of the pipeline (report/pipeline_messages.h) in it, replacing what was there.
  void SetDefLocals(forms::TKvThread* Sender) override;
};

// The one holder while the entry routine runs; null before and after.
TEventsContainer* EventsContainer();

// Creates the one holder for its lifetime and makes it the receiver of the uploader's
// work events: the entry puts one around RunFromCommandLine.
class TEventsContainerScope {
 public:
  TEventsContainerScope();
  ~TEventsContainerScope();
  TEventsContainerScope(const TEventsContainerScope&) = delete;
  TEventsContainerScope& operator=(const TEventsContainerScope&) = delete;

 private:
  TEventsContainer* own_ = nullptr;  // null when another scope's holder was already there
};

}  // namespace tolvex::app
