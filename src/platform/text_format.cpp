#include "platform/text_format.h"

#include <algorithm>
#include <vector>

namespace tolvex::platform {

namespace {

// Widths, precisions and indexes above this make the format unusable.
constexpr int kMaxNumber = 4096;

// Reads a run of decimal digits at format[*i]; the value saturates at kMaxNumber + 1 so
// that a long run of digits cannot overflow. -1 when there is no digit.
int ReadNumber(const QString& format, qsizetype* i) {
  int number = -1;
  while (*i < format.size() && format[*i].isDigit()) {
    const int digit = format[(*i)++].digitValue();
    number = number < 0 ? digit : number * 10 + digit;
    if (number > kMaxNumber) number = kMaxNumber + 1;
  }
  return number;
}

}  // namespace

std::optional<QString> TryFormatText(const QString& format, std::initializer_list<FormatArg> list) {
  const std::vector<FormatArg> args(list);
  QString out;
  size_t next = 0;
  const qsizetype n = format.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = format[i];
    if (c != u'%') {
      out += c;
      continue;
    }
    if (++i >= n) return std::nullopt;
    if (format[i] == u'%') {
      out += u'%';
      continue;
    }
    // [index ":"] ["-"] [width] ["." precision] type
    qsizetype start = i;
    int number = ReadNumber(format, &i);
    if (i < n && format[i] == u':') {
      if (number < 0) return std::nullopt;
      next = static_cast<size_t>(number);
      ++i;
      number = -1;
    } else {
      i = start;
      number = -1;
    }
    bool left = false;
    if (i < n && format[i] == u'-') {
      left = true;
      ++i;
    }
    const int width = std::max(ReadNumber(format, &i), 0);
    int precision = -1;
    if (i < n && format[i] == u'.') {
      ++i;
      precision = std::max(ReadNumber(format, &i), 0);
    }
    if (i >= n || width > kMaxNumber || precision > kMaxNumber) return std::nullopt;
    const QChar type = format[i].toLower();
    if (next >= args.size()) return std::nullopt;
    const FormatArg& arg = args[next++];
    QString piece;
    if (type == u's') {
      if (!arg.Text()) return std::nullopt;
      piece = *arg.Text();
      if (precision >= 0) piece.truncate(precision);
    } else if (type == u'd' || type == u'u' || type == u'x') {
      if (!arg.Integer()) return std::nullopt;
      const int64_t v = *arg.Integer();
      if (type == u'd') {
        piece = QString::number(static_cast<qlonglong>(v));
      } else if (type == u'u') {
        piece = QString::number(static_cast<qulonglong>(static_cast<uint32_t>(v)));
      } else {
        // A value that fits 32 bits is printed in 8 digits at most, a wider one in full.
        const uint64_t bits = (v >= INT32_MIN && v <= UINT32_MAX) ? static_cast<uint32_t>(v) : static_cast<uint64_t>(v);
        piece = QString::number(static_cast<qulonglong>(bits), 16).toUpper();
      }
      if (precision > 0) {
        const bool negative = piece.startsWith(u'-');
        QString digits = negative ? piece.mid(1) : piece;
        if (digits.size() < precision) digits = QString(precision - digits.size(), u'0') + digits;
        piece = negative ? u'-' + digits : digits;
      }
    } else {
      return std::nullopt;
    }
    if (piece.size() < width) piece = left ? piece.leftJustified(width) : piece.rightJustified(width);
    out += piece;
  }
  return out;
}

QString FormatText(const QString& format, std::initializer_list<FormatArg> args) {
  return TryFormatText(format, args).value_or(format);
}

}  // namespace tolvex::platform
