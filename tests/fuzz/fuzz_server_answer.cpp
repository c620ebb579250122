// Fuzzes the handling of the server's answer to an upload: a status, and a body that
// arrives in pieces of any size, many times over (so the 64 KiB limit is reached), is
// kept, checked and formatted into the trace line.
#include "platform/error.h"
#include "platform/text_format.h"
#include "report/kept_trace_lines.h"
#include "report/server_answer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace tolvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const long status = static_cast<long>(data[0] | (data[1] << 8));
  const size_t piece = std::max<size_t>(1, data[2]);  // bytes per write call
  const int repeats = 1 + data[3];                    // the body arrives this many times
  const char* body = reinterpret_cast<const char*>(data + 4);
  const size_t body_size = size - 4;

  std::string kept, sent;
  for (int r = 0; r < repeats; ++r)
    for (size_t at = 0; at < body_size; at += piece) {
      const size_t n = std::min(piece, body_size - at);
      if (!report::KeepServerAnswer(kept, body + at, n)) __builtin_trap();
      if (sent.size() < report::kServerAnswerKept + 1) sent.append(body + at, n);
    }
  // The first bytes, no more than the limit, in order.
  if (kept.size() > report::kServerAnswerKept || !sent.starts_with(kept)) __builtin_trap();
  if (kept.size() < std::min(sent.size(), report::kServerAnswerKept)) __builtin_trap();

  const bool delivered = status >= 200 && status <= 299;
  try {
    const std::string text = report::ServerAnswerText(status, kept);
    if (!delivered) __builtin_trap();
    const std::string line = platform::FormatText(report::kTraceServerResponse, {text});
    if (line != "Server responce = " + text) __builtin_trap();
  } catch (const Error&) {
    if (delivered) __builtin_trap();
  }
  return 0;
}
