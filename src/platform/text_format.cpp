#include "platform/text_format.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <vector>

namespace tolvex::platform {

namespace {

// Widths, precisions and indexes above this make the format unusable.
constexpr int kMaxNumber = 4096;

// Reads a run of decimal digits at format[*i]; the value saturates at kMaxNumber + 1 so
// that a long run of digits cannot overflow. -1 when there is no digit.
int ReadNumber(std::string_view format, size_t* i) {
  int number = -1;
  while (*i < format.size() && format[*i] >= '0' && format[*i] <= '9') {
    const int digit = format[(*i)++] - '0';
    number = number < 0 ? digit : number * 10 + digit;
    if (number > kMaxNumber) number = kMaxNumber + 1;
  }
  return number;
}

// One character of a UTF-8 text: its bytes, its code point and its UTF-16 units. A byte
// that does not begin a complete, shortest-form sequence of a scalar value stands alone
// for U+FFFD, so that every byte of any input is taken exactly once.
struct Character {
  size_t bytes = 1;
  char32_t code = 0xFFFD;
  size_t units = 1;
};

Character NextCharacter(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return {1, lead, 1};
  size_t length = 0;
  char32_t code = 0;
  char32_t least = 0;
  if (lead < 0xC2) {
    return {};
  } else if (lead < 0xE0) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead < 0xF0) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead < 0xF5) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return {};
  }
  if (text.size() - i < length) return {};
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {};
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return {};
  return {length, code, code >= 0x10000 ? size_t{2} : size_t{1}};
}

// The longest head of the text of at most `units` UTF-16 units; a character that would
// not fit whole is left out whole.
std::string_view Utf16Head(std::string_view text, size_t units) {
  size_t i = 0;
  while (i < text.size()) {
    const Character c = NextCharacter(text, i);
    if (c.units > units) break;
    units -= c.units;
    i += c.bytes;
  }
  return text.substr(0, i);
}

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

size_t Utf16Length(std::string_view text) {
  size_t units = 0;
  for (size_t i = 0; i < text.size();) {
    const Character c = NextCharacter(text, i);
    units += c.units;
    i += c.bytes;
  }
  return units;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Character c = NextCharacter(text, i);
    // A U+FFFD of one byte stands for a byte that begins no character.
    if (c.code == 0xFFFD && c.bytes == 1)
      out += "\xEF\xBF\xBD";
    else
      out.append(text.substr(i, c.bytes));
    i += c.bytes;
  }
  return out;
}

std::u16string Utf16Units(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Character c = NextCharacter(text, i);
    if (c.code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c.code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c.code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c.code);
    }
    i += c.bytes;
  }
  return out;
}

std::string Utf8FromUtf16(std::u16string_view units) {
  std::string text;
  text.reserve(units.size());
  size_t i = units.starts_with(u'\uFEFF') ? 1 : 0;
  for (; i < units.size(); ++i) {
    const char16_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      AppendUtf8(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (units[i + 1] - 0xDC00), &text);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      AppendUtf8(0xFFFD, &text);
    } else {
      AppendUtf8(c, &text);
    }
  }
  return text;
}

std::optional<std::string> TryFormatText(std::string_view format, std::initializer_list<FormatArg> list) {
  return TryFormatText(format, std::vector<FormatArg>(list));
}

std::optional<std::string> TryFormatText(std::string_view format, const std::vector<FormatArg>& args) {
  std::string out;
  size_t next = 0;
  const size_t n = format.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = format[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (++i >= n) return std::nullopt;
    if (format[i] == '%') {
      out += '%';
      continue;
    }
    // [index ":"] ["-"] [width] ["." precision] type
    size_t start = i;
    int number = ReadNumber(format, &i);
    if (i < n && format[i] == ':') {
      if (number < 0) return std::nullopt;
      next = static_cast<size_t>(number);
      ++i;
      number = -1;
    } else {
      i = start;
      number = -1;
    }
    bool left = false;
    if (i < n && format[i] == '-') {
      left = true;
      ++i;
    }
    const int width = std::max(ReadNumber(format, &i), 0);
    int precision = -1;
    if (i < n && format[i] == '.') {
      ++i;
      precision = std::max(ReadNumber(format, &i), 0);
    }
    if (i >= n || width > kMaxNumber || precision > kMaxNumber) return std::nullopt;
    const char type = (format[i] >= 'A' && format[i] <= 'Z') ? static_cast<char>(format[i] - 'A' + 'a') : format[i];
    if (next >= args.size()) return std::nullopt;
    const FormatArg& arg = args[next++];
    std::string piece;
    if (type == 's') {
      if (!arg.Text()) return std::nullopt;
      piece = precision >= 0 ? std::string(Utf16Head(*arg.Text(), static_cast<size_t>(precision))) : *arg.Text();
    } else if (type == 'd' || type == 'u' || type == 'x') {
      if (!arg.Integer()) return std::nullopt;
      const int64_t v = *arg.Integer();
      if (type == 'd') {
        piece = std::to_string(v);
      } else if (type == 'u') {
        piece = std::to_string(static_cast<uint32_t>(v));
      } else {
        // A value that fits 32 bits is printed in 8 digits at most, a wider one in full.
        const uint64_t bits = (v >= INT32_MIN && v <= UINT32_MAX) ? static_cast<uint32_t>(v) : static_cast<uint64_t>(v);
        char hex[17];
        std::snprintf(hex, sizeof hex, "%" PRIX64, bits);
        piece = hex;
      }
      if (precision > 0) {
        const bool negative = piece.front() == '-';
        std::string digits = negative ? piece.substr(1) : piece;
        if (digits.size() < static_cast<size_t>(precision))
          digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
        piece = negative ? '-' + digits : digits;
      }
    } else {
      return std::nullopt;
    }
    const size_t units = Utf16Length(piece);
    if (units < static_cast<size_t>(width)) {
      const size_t pad = static_cast<size_t>(width) - units;
      if (left)
        piece.append(pad, ' ');
      else
        piece.insert(0, pad, ' ');
    }
    out += piece;
  }
  return out;
}

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args) {
  return TryFormatText(format, args).value_or(std::string(format));
}

}  // namespace tolvex::platform
