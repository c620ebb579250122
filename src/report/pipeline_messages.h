// The pipeline's message texts: the built-in English text of every message the send
// worker shows (the language files replace them), and the one rule for reading them
// through a worker: a text the worker's language leaves empty falls back to the
// built-in one.
//
// The texts stay word for word, misspellings included ("priviledge"): translators and
// support match them. Do not correct them.
#pragma once

#include "report/send_worker.h"

#include <cstdint>
#include <span>
#include <string>

namespace tolvex::report {

struct TPipelineMessage {
  const char* id;
  const char* text;
};

// The fifteen built-in texts in the order they are installed: "mgsIntError2",
// "mgsIntError3", "msgMakeDumpError1" to "msgMakeDumpError11", "msgPreparing",
// "msgSending".
std::span<const TPipelineMessage> PipelineDefaultMessages();

// The built-in text of `id` (case ignored in the ASCII letters); empty when it has none.
std::string PipelineDefaultMessage(const std::string& id);

// The identifier of a result code's message: "msgMakeDumpError" + the code in decimal.
std::string ResultMessageId(int32_t result);

// The worker's text of `id`, or the built-in text when the worker gives an empty one;
// empty only when neither has a text. Never raises on a missing text. (The progress
// texts go through ShowProgressText of report/progress_text.h, which uses this rule.)
std::string WorkerMessage(const ISendReportWorker& worker, const std::string& id);

}  // namespace tolvex::report
