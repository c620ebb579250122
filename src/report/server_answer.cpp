#include "report/server_answer.h"

#include "platform/error.h"
#include "platform/text_format.h"

#include <algorithm>

namespace tolvex::report {

bool KeepServerAnswer(std::string& kept, const char* data, size_t size) {
  if (kept.size() >= kServerAnswerKept || size == 0) return true;
  const size_t room = kServerAnswerKept - kept.size();
  try {
    kept.append(data, std::min(room, size));
  } catch (...) {
    return false;
  }
  return true;
}

std::string ServerAnswerText(long status, const std::string& kept) {
  if (status < 200 || status > 299)
    throw Error("The server answered with status " + std::to_string(status), "EHttpProtocolError");
  // Through UTF-16 and back: every bad byte becomes one U+FFFD and a mark in front goes.
  return platform::Utf8FromUtf16(platform::Utf16Units(kept));
}

}  // namespace tolvex::report
