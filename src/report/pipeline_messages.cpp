#include "report/pipeline_messages.h"

namespace tolvex::report {

namespace {

constexpr TPipelineMessage kDefaults[] = {
    {u"mgsIntError2", u"Internal error 2"},
    {u"mgsIntError3", u"Internal error 3"},
    {u"msgMakeDumpError1", u"Unknown error"},
    {u"msgMakeDumpError2", u"Failed to open process"},
    {u"msgMakeDumpError3", u"Failed to set debug priviledge"},
    {u"msgMakeDumpError4", u"Invalid file name"},
    {u"msgMakeDumpError5", u"Invalid ThreadID"},
    {u"msgMakeDumpError6", u"Invalid ProcessID"},
    {u"msgMakeDumpError7", u"Call to MiniDumpWriteDump failed"},
    {u"msgMakeDumpError8", u"Failed to save extra data to report"},
    {u"msgMakeDumpError9", u"Failed to compress report"},
    {u"msgMakeDumpError10",
     u"Too many same reports today. System allows to send only 20 reports with same error code per day. In most "
     u"cases, this is more than enough to fix the issue"},
    {u"msgMakeDumpError11",
     u"Sending report failed. Please check your internet connection settings or contact support"},
    {u"msgPreparing", u"Preparing report..."},
    {u"msgSending", u"Sending..."},
};

}  // namespace

std::span<const TPipelineMessage> PipelineDefaultMessages() { return kDefaults; }

QString PipelineDefaultMessage(const QString& id) {
  for (const TPipelineMessage& message : kDefaults)
    if (id.compare(QString::fromUtf16(message.id), Qt::CaseInsensitive) == 0) return QString::fromUtf16(message.text);
  return QString();
}

QString ResultMessageId(int32_t result) { return QStringLiteral("msgMakeDumpError") + QString::number(result); }

QString WorkerMessage(const ISendReportWorker& worker, const QString& id) {
  const QString text = worker.GetMessage(id);
  return text.isEmpty() ? PipelineDefaultMessage(id) : text;
}

}  // namespace tolvex::report
