// Format texts come from language files, so they are outside input: any format must
// give a text or nothing, with any mix of arguments, and never overflow or run away.
#include "platform/text_format.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using tolvex::platform::TryFormatText;
  const std::string format(reinterpret_cast<const char*>(data), size);
  (void)TryFormatText(format, {});
  (void)TryFormatText(format, {"text", 42, -1, "x"});
  (void)TryFormatText(format, {INT64_MIN, INT64_MAX, 0u, std::string()});
  // Widths over text that is not UTF-8, and the form the log module receives.
  (void)TryFormatText("%-9.3s|%9s", {format, format});
  (void)tolvex::platform::Utf16Units(format);
  return 0;
}
