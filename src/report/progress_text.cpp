#include "report/progress_text.h"

#include "report/pipeline_messages.h"

namespace tolvex::report {

QString BuiltInProgressText(const QString& id) {
  if (id != QLatin1String(kMsgPreparing) && id != QLatin1String(kMsgSending)) return {};
  return PipelineDefaultMessage(id);
}

void ShowProgressText(ISendReportWorker& worker, const QString& id) {
  worker.SetProgressText(WorkerMessage(worker, id));
}

}  // namespace tolvex::report
