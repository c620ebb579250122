/*
 * Keeps the built-in message texts in one constant table, which is searched by identifier when the
 * worker's own text comes back empty.
 */
#include "report/pipeline_messages.h"

#include "platform/ascii_text.h"

namespace tolvex::report {

namespace {

constexpr TPipelineMessage kDefaults[] = {
    {"mgsIntError2", "Internal error 2"},
    {"mgsIntError3", "Internal error 3"},
    {"msgMakeDumpError1", "Unknown error"},
    {"msgMakeDumpError2", "Failed to open process"},
    {"msgMakeDumpError3", "Failed to set debug priviledge"},
    {"msgMakeDumpError4", "Invalid file name"},
    {"msgMakeDumpError5", "Invalid ThreadID"},
    {"msgMakeDumpError6", "Invalid ProcessID"},
    {"msgMakeDumpError7", "Call to MiniDumpWriteDump failed"},
    {"msgMakeDumpError8", "Failed to save extra data to report"},
    {"msgMakeDumpError9", "Failed to compress report"},
    {"msgMakeDumpError10",
     "Too many same reports today. System allows to send only 20 reports with same error code per day. In most "
     "cases, this is more than enough to fix the issue"},
    {"msgMakeDumpError11", "Sending report failed. Please check your internet connection settings or contact support"},
    {"msgPreparing", "Preparing report..."},
    {"msgSending", "Sending..."},
};

}  // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const TPipelineMessage> PipelineDefaultMessages() { return kDefaults; }

std::string PipelineDefaultMessage(const std::string& id) {
  // Both sides are upper-cased before comparing, so "MSGSENDING" finds "msgSending".
  const std::string wanted = platform::AsciiUpper(id);
  for (const TPipelineMessage& message : kDefaults)
    if (platform::AsciiUpper(message.id) == wanted) return message.text;
  // An unknown identifier gives an empty string, not an error, and WorkerMessage passes that on.
  return std::string();
}

// Result 10 gives "msgMakeDumpError10", the daily limit's text; codes outside 1 to 11, such as 0
// or 100, give identifiers the table lacks.
std::string ResultMessageId(int32_t result) { return "msgMakeDumpError" + std::to_string(result); }

std::string WorkerMessage(const ISendReportWorker& worker, const std::string& id) {
  const std::string text = worker.GetMessage(id);
  return text.empty() ? PipelineDefaultMessage(id) : text;
}

}  // namespace tolvex::report
