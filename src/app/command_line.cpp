#include "app/command_line.h"

#include <optional>

namespace tolvex::app {

namespace {

QStringList& Arguments() {
  static QStringList arguments;
  return arguments;
}

bool IsDigit(char16_t c, bool hex) {
  if (c >= u'0' && c <= u'9') return true;
  return hex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
}

unsigned DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return c - u'A' + 10;
}

// The value of an integer text of the given width in bits (32 or 64), or nothing.
std::optional<int64_t> ParseInteger(const QString& text, int bits) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && text[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  bool hex = false;
  if (i < n && text[i] == u'$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i >= n) return std::nullopt;
  // Decimal values must fit the signed range; hexadecimal ones may fill every bit.
  const unsigned __int128 limit = hex ? ((static_cast<unsigned __int128>(1) << bits) - 1)
                                      : ((static_cast<unsigned __int128>(1) << (bits - 1)) - (negative ? 0 : 1));
  unsigned __int128 value = 0;
  for (; i < n; ++i) {
    const char16_t c = text[i].unicode();
    if (!IsDigit(c, hex)) return std::nullopt;
    value = value * (hex ? 16 : 10) + DigitValue(c);
    if (value > limit) return std::nullopt;
  }
  uint64_t bitsValue = static_cast<uint64_t>(value);
  if (negative) bitsValue = ~bitsValue + 1;
  if (bits == 32) return static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(bitsValue)));
  return static_cast<int64_t>(bitsValue);
}

}  // namespace

void SetCommandLineArguments(int argc, const char* const* argv) {
  QStringList& arguments = Arguments();
  arguments.clear();
  for (int i = 1; i < argc && argv[i] && argv[i][0] != '\0'; ++i) arguments << QString::fromUtf8(argv[i]);
}

QString GetParamValue(const QString& name) { return GetParamValue(Arguments(), name); }

QString GetParamValue(const QStringList& arguments, const QString& name) {
  const std::string wanted = AsciiUpper(name.toStdString());
  for (const QString& argument : arguments) {
    const qsizetype equals = argument.indexOf(u'=');
    if (equals < 0) continue;
    if (AsciiUpper(platform::TrimControls(QStringView(argument).left(equals).toUtf8().toStdString())) == wanted)
      return argument.mid(equals + 1);
  }
  return QString();
}

int32_t ReadInt32Param(const QString& text) { return static_cast<int32_t>(ParseInteger(text, 32).value_or(0)); }

int64_t ReadInt64Param(const QString& text) { return ParseInteger(text, 64).value_or(0); }

}  // namespace tolvex::app
