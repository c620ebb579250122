// The one formatter for the placeholders of trace lines and message texts: %s (text),
// %d (decimal integer), %u (unsigned), %x (upper-case hexadecimal), %% (a percent sign),
// with optional width ("%8x", "%.8x", "%-5s") and index ("%0:s").
// Used for trace lines and for translated message texts.
#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <variant>

namespace tolvex::platform {

class FormatArg {
 public:
  FormatArg(const QString& text) : value_(text) {}
  FormatArg(const char16_t* text) : value_(QString::fromUtf16(text)) {}
  FormatArg(const char* text) : value_(QString::fromUtf8(text)) {}
  FormatArg(bool value) : value_(QString::fromLatin1(value ? "True" : "False")) {}
  FormatArg(int value) : value_(static_cast<int64_t>(value)) {}
  FormatArg(long value) : value_(static_cast<int64_t>(value)) {}
  FormatArg(long long value) : value_(static_cast<int64_t>(value)) {}
  FormatArg(unsigned value) : value_(static_cast<int64_t>(value)) {}
  FormatArg(unsigned long value) : value_(static_cast<int64_t>(value)) {}
  FormatArg(unsigned long long value) : value_(static_cast<int64_t>(value)) {}

  const QString* Text() const { return std::get_if<QString>(&value_); }
  const int64_t* Integer() const { return std::get_if<int64_t>(&value_); }

 private:
  std::variant<QString, int64_t> value_;
};

// The formatted text, or nothing when the placeholders and the arguments do not fit
// (a missing argument, a text for %d, an unknown placeholder).
std::optional<QString> TryFormatText(const QString& format, std::initializer_list<FormatArg> args);
// As above, but gives the format itself unchanged when the arguments do not fit.
QString FormatText(const QString& format, std::initializer_list<FormatArg> args);

}  // namespace tolvex::platform
