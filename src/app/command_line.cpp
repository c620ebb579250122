/*
 * Keeps the program's arguments in one process-wide list, finds values in it by name and turns
 * them into integers. SetCommandLineArguments must run before the one-argument GetParamValue,
 * which otherwise searches an empty list. Both integer readers share ParseInteger and differ only
 * in width.
 */
#include "app/command_line.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvex::app {

namespace {

std::vector<std::string>& Arguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

bool IsDigit(char c, bool hex) {
  if (c >= '0' && c <= '9') return true;
  return hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// Needs a character IsDigit has accepted; it checks nothing itself.
unsigned DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// The value of an integer text of the given width in bits (32 or 64), or nothing.
// A byte of a non-ASCII character is never a digit, sign or blank.
std::optional<int64_t> ParseInteger(const std::string& text, int bits) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < n && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A sign or prefix with no digits after it, such as "-" or "0x", is no number.
  if (i >= n) return std::nullopt;
  // Decimal values must fit the signed range; hexadecimal ones may fill every bit.
  const unsigned __int128 limit = hex ? ((static_cast<unsigned __int128>(1) << bits) - 1)
                                      : ((static_cast<unsigned __int128>(1) << (bits - 1)) - (negative ? 0 : 1));
  // The limit is checked after each digit, so 128 bits cannot overflow however long the text is.
  unsigned __int128 value = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    if (!IsDigit(c, hex)) return std::nullopt;
    value = value * (hex ? 16 : 10) + DigitValue(c);
    if (value > limit) return std::nullopt;
  }
  uint64_t bitsValue = static_cast<uint64_t>(value);
  // Two's complement negation: "-1" becomes all ones, which the casts below read as -1. It also
  // covers the lowest value, whose magnitude has no positive counterpart.
  if (negative) bitsValue = ~bitsValue + 1;
  // Going through int32_t extends the sign: "$FFFFFFFF" gives -1 at 32 bits but 4294967295 at 64.
  if (bits == 32) return static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(bitsValue)));
  return static_cast<int64_t>(bitsValue);
}

}  // namespace

void SetCommandLineArguments(int argc, const char* const* argv) {
  std::vector<std::string>& arguments = Arguments();
  arguments.clear();
  for (int i = 1; i < argc && argv[i] && argv[i][0] != '\0'; ++i) arguments.emplace_back(argv[i]);
}

std::string GetParamValue(const std::string& name) { return GetParamValue(Arguments(), name); }

std::string GetParamValue(const std::vector<std::string>& arguments, const std::string& name) {
  const std::string wanted = AsciiUpper(name);
  for (const std::string& argument : arguments) {
    const size_t equals = argument.find('=');
    if (equals == std::string::npos) continue;
    // "name=" gives an empty text, so callers cannot tell it from an absent parameter.
    if (AsciiUpper(platform::TrimControls(argument.substr(0, equals))) == wanted) return argument.substr(equals + 1);
  }
  return std::string();
}

int32_t ReadInt32Param(const std::string& text) { return static_cast<int32_t>(ParseInteger(text, 32).value_or(0)); }

int64_t ReadInt64Param(const std::string& text) { return ParseInteger(text, 64).value_or(0); }

}  // namespace tolvex::app
