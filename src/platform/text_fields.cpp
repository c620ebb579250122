/*
 * Cuts text at a separator without copying it, and reads a decimal number after trimming blanks
 * and taking off one leading plus sign.
 */
#include "platform/text_fields.h"

#include "platform/space_trim.h"

namespace tolvex::platform {

std::vector<std::string_view> SplitText(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const size_t end = text.find(separator);
    pieces.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return pieces;
    text.remove_prefix(end + 1);
  }
}

bool ParseTrimmedDecimal(std::string_view text, int64_t* value) {
  std::string_view digits = TrimSpaces(text);
  if (digits.starts_with('+')) {
    digits.remove_prefix(1);
    // Without this check "+-5" would be read as -5.
    if (digits.starts_with('-')) return false;
  }
  return ParseDecimal(digits, value);
}

}  // namespace tolvex::platform
