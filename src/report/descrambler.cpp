#include "report/descrambler.h"

#include "host/tolvex_settings.h"
#include "platform/error.h"
#include "platform/text_format.h"

#include <cstdint>
#include <set>

namespace tolvex::report {

namespace {

// The tables and the texts are taken as UTF-16 units, the units the settings were made
// with: a table's length and a character's position count them.
constexpr size_t kAlphabetSize = 64;
constexpr char16_t kFirstSymbol = 33;
constexpr char16_t kLastSymbol = 126;
constexpr size_t kTableSize = kLastSymbol - kFirstSymbol + 1;

// The radix alphabet: 64 distinct characters; a character's position is its 6-bit value.
std::u16string RadixAlphabet() {
  const std::u16string alphabet = platform::Utf16Units(host::ReadTolvexSetting("ScrambleAlphabet"));
  if (alphabet.empty()) throw Error("The descrambler setting \"ScrambleAlphabet\" is missing");
  if (alphabet.size() != kAlphabetSize || std::set<char16_t>(alphabet.begin(), alphabet.end()).size() != kAlphabetSize)
    throw Error("The descrambler setting \"ScrambleAlphabet\" is not 64 distinct characters");
  return alphabet;
}

// The substitution table: one character for each code from 33 to 126.
std::u16string SubstitutionTable() {
  const std::u16string table = platform::Utf16Units(host::ReadTolvexSetting("ScrambleTable"));
  if (table.empty()) throw Error("The descrambler setting \"ScrambleTable\" is missing");
  if (table.size() != kTableSize) throw Error("The descrambler setting \"ScrambleTable\" is not 94 characters");
  return table;
}

}  // namespace

std::string DescrambleString(const std::string& source, int mode) {
  if (mode == 1) return SubstituteSymbols(source);
  return SubstituteSymbols(DecodeRadix64(source));
}

std::string DecodeRadix64(const std::string& source) {
  const std::u16string alphabet = RadixAlphabet();
  uint32_t accumulator = 0;
  int pending = 0;
  std::u16string result;
  const std::u16string units = platform::Utf16Units(source);
  result.reserve(units.size() * 3 / 4);
  for (const char16_t c : units) {
    const size_t position = alphabet.find(c);
    if (position == std::u16string::npos) break;
    accumulator = (accumulator << 6) | static_cast<uint32_t>(position);
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      result += static_cast<char16_t>((accumulator >> pending) & 0xFF);
      accumulator &= (1u << pending) - 1;
    }
  }
  return platform::Utf8FromUtf16(result);
}

std::string SubstituteSymbols(const std::string& source) {
  const std::u16string table = SubstitutionTable();
  std::u16string result = platform::Utf16Units(source);
  for (char16_t& c : result)
    if (c >= kFirstSymbol && c <= kLastSymbol) c = table[c - kFirstSymbol];
  return platform::Utf8FromUtf16(result);
}

}  // namespace tolvex::report
