// What the uploader does with the server's answer: it keeps at most the first 64 KiB of
// the body (the answer is only logged), counts only a status from 200 to 299 as a
// delivered report, and shows the body as text in the trace line "Server responce = %s".
#pragma once

#include <cstddef>
#include <string>

namespace tolvex::report {

inline constexpr size_t kServerAnswerKept = 64 * 1024;

// Appends a piece of the body to `kept` as far as the limit allows and drops the rest.
// Never raises; false when memory for the piece ran out (the transfer then ends).
bool KeepServerAnswer(std::string& kept, const char* data, size_t size);

// The text the trace line shows for the kept body: UTF-8, each bad byte replaced by U+FFFD
// and a byte order mark in front dropped. Raises
// Error (class "EHttpProtocolError", "The server answered with status N") for a status
// outside 200 to 299.
std::string ServerAnswerText(long status, const std::string& kept);

}  // namespace tolvex::report
