/*
 * Captures raw return addresses when an error is constructed and leaves the costlier conversion to
 * text to CallStack.
 */
#include "platform/error.h"

#include <execinfo.h>

#include <cstdlib>

namespace tolvex {

Error::Error(const std::string& message, const char* class_name)
    : std::runtime_error(message), class_name_(class_name) {
  void* frames[64];
  const int n = ::backtrace(frames, 64);
  // Frame 0 is this constructor.
  if (n > 1) frames_.assign(frames + 1, frames + n);
}

std::string Error::CallStack() const {
  if (frames_.empty()) return {};
  char** symbols = ::backtrace_symbols(frames_.data(), static_cast<int>(frames_.size()));
  if (!symbols) return {};
  std::string text;
  for (size_t i = 0; i < frames_.size(); ++i) text += std::string("      ") + symbols[i] + "\r\n";
  // The array and its strings are one allocation, so the strings must be copied before this single
  // free.
  std::free(symbols);
  return text;
}

}  // namespace tolvex
