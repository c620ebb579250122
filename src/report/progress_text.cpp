#include "report/progress_text.h"

namespace tolvex::report {

QString BuiltInProgressText(const QString& id) {
  if (id == QLatin1String(kMsgPreparing)) return QStringLiteral("Preparing report...");
  if (id == QLatin1String(kMsgSending)) return QStringLiteral("Sending...");
  return {};
}

void ShowProgressText(ISendReportWorker& worker, const QString& id) {
  const QString text = worker.GetMessage(id);
  worker.SetProgressText(text.isEmpty() ? BuiltInProgressText(id) : text);
}

}  // namespace tolvex::report
