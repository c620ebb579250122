// The process-wide event holder: it connects the uploader's work events with the send
// worker whose upload is in progress, and breaks the connection when that worker has
// been cancelled.
#pragma once

#include "report/send_worker.h"
#include "report/work_events.h"

#include <cstdint>

namespace tolvex::app {

using report::IWorkConnection;
using report::TWorkMode;
using report::wmRead;
using report::wmWrite;

class TEventsContainer : public report::IWorkEvents {
 public:
  // The worker whose upload is in progress, or none. Not owned; set and cleared by the
  // uploader on the thread that uploads.
  report::ISendReportWorker* CurrentSendThread = nullptr;

  void SetCurrentSendThread(report::ISendReportWorker* worker) override { CurrentSendThread = worker; }
  // The maximum of the work that begins (low 32 bits) goes to the current worker.
  void SendWorkBegin(IWorkConnection* ASender, TWorkMode AWorkMode, int64_t AWorkCountMax) override;
  // Progress (low 32 bits) goes to the current worker; a cancelled worker disconnects ASender.
  void SendWork(IWorkConnection* ASender, TWorkMode AWorkMode, int64_t AWorkCount) override;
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
