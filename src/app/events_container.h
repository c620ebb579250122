// The process-wide event holder: it runs the pipeline for the dialog's send worker and
// installs the pipeline's built-in texts in the worker's language object. The
// uploader's progress and the worker's cancel request travel between the worker and the
// upload directly (report/work_events.h), not through the holder.
#pragma once

#include "ui/forms/report_send_handlers.h"

namespace tolvex::app {

class TEventsContainer : public forms::IReportSendHandlers {
 public:
  // Runs PrepareAndSendReport with the worker's report and the worker; result 0 sets its
  // success, any other result N its error text to the text of "msgMakeDumpError" + N
  // (the built-in English text when the language gives none). A worker without a report
  // raises std::invalid_argument.
  void DoReportSendRequest(forms::TSendReportThread& sender) override;
  // When the worker's language object exists: stores the fifteen built-in English texts
  // of the pipeline (report/pipeline_messages.h) in it, replacing what was there.
  void SetDefLocals(forms::TSendReportThread& sender) override;
};

// The one holder while the entry routine runs; null before and after.
TEventsContainer* EventsContainer();

// Creates the one holder for its lifetime: the entry puts one around RunFromCommandLine.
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
