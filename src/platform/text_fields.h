// Text cut into its lines or fields, and a field read as a plain decimal number.
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <vector>

namespace tolvex::platform {

// The pieces between the separators, empty ones included: n separators give n + 1 pieces
// (an empty text gives one empty piece). The pieces point into `text`.
std::vector<std::string_view> SplitText(std::string_view text, char separator);

// Whether the whole field is a plain decimal number that fits `value` (no blank, no sign
// but a leading "-" for a signed type); `value` is set only then.
template <typename T>
bool ParseDecimal(std::string_view field, T* value) {
  T parsed{};
  const char* end = field.data() + field.size();
  const auto [ptr, ec] = std::from_chars(field.data(), end, parsed);
  if (ec != std::errc() || ptr != end || field.empty()) return false;
  *value = parsed;
  return true;
}

// Whether the text is a decimal number that fits an int64_t once the white space at both
// ends is dropped (space_trim.h), with an optional leading "+" or "-" (as a setting or a
// profile value is read); `value` is set only then.
bool ParseTrimmedDecimal(std::string_view text, int64_t* value);

}  // namespace tolvex::platform
