/*
 * Resolves progress texts through the pipeline's message rule.
 */
#include "report/progress_text.h"

#include "report/pipeline_messages.h"

namespace tolvex::report {

std::string BuiltInProgressText(const std::string& id) {
  // Case counts here, unlike in PipelineDefaultMessage: "MSGSENDING" gives an empty text.
  if (id != kMsgPreparing && id != kMsgSending) return {};
  return PipelineDefaultMessage(id);
}

void ShowProgressText(ISendReportWorker& worker, const std::string& id) {
  worker.SetProgressText(WorkerMessage(worker, id));
}

}  // namespace tolvex::report
