// Text cut into its lines or fields, and a field read as a plain decimal number.
#pragma once

#include <charconv>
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

}  // namespace tolvex::platform
