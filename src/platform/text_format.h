// The one formatter for the placeholders of trace lines and message texts: %s (text),
// %d (decimal integer), %u (unsigned), %x (upper-case hexadecimal), %% (a percent sign),
// with optional width ("%8x", "%.8x", "%-5s") and index ("%0:s").
// Used for trace lines and for translated message texts. Texts are UTF-8; widths and
// precisions count UTF-16 units, as the logging module and the message texts count them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tolvex::platform {

class FormatArg {
 public:
  FormatArg(std::string text) : value_(std::move(text)) {}
  FormatArg(std::string_view text) : value_(std::string(text)) {}
  FormatArg(const char* text) : value_(std::string(text)) {}
  FormatArg(bool value) : value_(std::string(value ? "True" : "False")) {}
  FormatArg(int value) : value_(static_cast<int64_t>(value)) {}
  FormatArg(long value) : value_(static_cast<int64_t>(value)) {}
  FormatArg(long long value) : value_(static_cast<int64_t>(value)) {}
  FormatArg(unsigned value) : value_(static_cast<int64_t>(value)) {}
  FormatArg(unsigned long value) : value_(static_cast<int64_t>(value)) {}
  FormatArg(unsigned long long value) : value_(static_cast<int64_t>(value)) {}
  // Any other pointer would silently become a Boolean.
  FormatArg(const void*) = delete;

  const std::string* Text() const { return std::get_if<std::string>(&value_); }
  const int64_t* Integer() const { return std::get_if<int64_t>(&value_); }

 private:
  std::variant<std::string, int64_t> value_;
};

// The formatted text, or nothing when the placeholders and the arguments do not fit
// (a missing argument, a text for %d, an unknown placeholder).
std::optional<std::string> TryFormatText(std::string_view format, std::initializer_list<FormatArg> args);
// The same with the arguments gathered at run time.
std::optional<std::string> TryFormatText(std::string_view format, const std::vector<FormatArg>& args);
// As above, but gives the format itself unchanged when the arguments do not fit.
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args);

// The UTF-16 form of a UTF-8 text, as the logging module takes it: every byte that does
// not begin a complete, shortest-form sequence of a scalar value becomes one U+FFFD.
std::u16string Utf16Units(std::string_view text);
// The number of UTF-16 units of that form, as the formatter's widths count them.
size_t Utf16Length(std::string_view text);
// The same text as valid UTF-8: each byte that the UTF-16 form reads as U+FFFD on its own
// becomes the three bytes of U+FFFD; everything else stays as it is.
std::string ValidUtf8(std::string_view text);
// UTF-16 units back to UTF-8 (the module's strings, the registry file saved as Unicode):
// a byte order mark at the start is dropped and a lone surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view units);

}  // namespace tolvex::platform
