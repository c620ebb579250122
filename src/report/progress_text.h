// The progress texts the pipeline and the uploader show on the send worker. One rule for
// all of them: the language's text, or the built-in English text when the language gives
// an empty one, so the progress line never goes blank.
#pragma once

#include "report/send_worker.h"

#include <string>

namespace tolvex::report {

// "msgPreparing": before the dump; "msgSending": before the upload.
inline constexpr char kMsgPreparing[] = "msgPreparing";
inline constexpr char kMsgSending[] = "msgSending";

// The built-in text of a progress message identifier; empty for any other identifier.
std::string BuiltInProgressText(const std::string& id);

// Sets the worker's progress text to the message's text as described above.
void ShowProgressText(ISendReportWorker& worker, const std::string& id);

}  // namespace tolvex::report
