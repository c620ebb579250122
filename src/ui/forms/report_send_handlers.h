// What the send worker asks of the program's event holder: the handler that runs the
// report pipeline for a worker, and the one that installs the pipeline's built-in texts
// in the worker's language object. The windows own this interface; the program's entry
// implements it (its event holder) and hands it to the report dialog, which hands it
// to every worker it starts.
#pragma once

#include <functional>

namespace tolvex::forms {

class TSendReportThread;

// An event with the calling worker as its argument.
using TNotifyEvent = std::function<void(TSendReportThread& sender)>;

class IReportSendHandlers {
 public:
  virtual ~IReportSendHandlers() = default;
  // On the worker's thread: runs the pipeline with the worker as progress, cancel and
  // language provider, then sets the worker's success or error text. May raise; the
  // worker turns that into its error text.
  virtual void DoReportSendRequest(TSendReportThread& sender) = 0;
  // On the worker's thread, before the worker loads its language section: installs the
  // built-in English texts in the worker's language object (when it has one).
  virtual void SetDefLocals(TSendReportThread& sender) = 0;
};

// The two events of a worker bound to `handlers` (null: events that are not set).
// `handlers` must outlive every worker that gets them.
inline TNotifyEvent ReportSendRequestEvent(IReportSendHandlers* handlers) {
  if (!handlers) return {};
  return [handlers](TSendReportThread& sender) { handlers->DoReportSendRequest(sender); };
}
inline TNotifyEvent SetDefaultLocalsEvent(IReportSendHandlers* handlers) {
  if (!handlers) return {};
  return [handlers](TSendReportThread& sender) { handlers->SetDefLocals(sender); };
}

}  // namespace tolvex::forms
