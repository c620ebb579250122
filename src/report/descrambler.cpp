#include "report/descrambler.h"

#include "host/tolvex_settings.h"
#include "platform/error.h"

#include <QSet>

namespace tolvex::report {

namespace {

constexpr int kAlphabetSize = 64;
constexpr char16_t kFirstSymbol = 33;
constexpr char16_t kLastSymbol = 126;
constexpr int kTableSize = kLastSymbol - kFirstSymbol + 1;

// The radix alphabet: 64 distinct characters; a character's position is its 6-bit value.
QString RadixAlphabet() {
  const QString alphabet = host::ReadTolvexSetting(QStringLiteral("ScrambleAlphabet"));
  if (alphabet.isEmpty()) throw Error("The descrambler setting \"ScrambleAlphabet\" is missing");
  if (alphabet.size() != kAlphabetSize || QSet<QChar>(alphabet.begin(), alphabet.end()).size() != kAlphabetSize)
    throw Error("The descrambler setting \"ScrambleAlphabet\" is not 64 distinct characters");
  return alphabet;
}

// The substitution table: one character for each code from 33 to 126.
QString SubstitutionTable() {
  const QString table = host::ReadTolvexSetting(QStringLiteral("ScrambleTable"));
  if (table.isEmpty()) throw Error("The descrambler setting \"ScrambleTable\" is missing");
  if (table.size() != kTableSize) throw Error("The descrambler setting \"ScrambleTable\" is not 94 characters");
  return table;
}

}  // namespace

QString DescrambleString(const QString& source, int mode) {
  if (mode == 1) return SubstituteSymbols(source);
  return SubstituteSymbols(DecodeRadix64(source));
}

QString DecodeRadix64(const QString& source) {
  const QString alphabet = RadixAlphabet();
  quint32 accumulator = 0;
  int pending = 0;
  QString result;
  result.reserve(source.size() * 3 / 4);
  for (const QChar c : source) {
    const qsizetype position = alphabet.indexOf(c);
    if (position < 0) break;
    accumulator = (accumulator << 6) | static_cast<quint32>(position);
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      result += QChar(static_cast<char16_t>((accumulator >> pending) & 0xFF));
      accumulator &= (1u << pending) - 1;
    }
  }
  return result;
}

QString SubstituteSymbols(const QString& source) {
  const QString table = SubstitutionTable();
  QString result = source;
  for (QChar& c : result)
    if (c.unicode() >= kFirstSymbol && c.unicode() <= kLastSymbol) c = table[c.unicode() - kFirstSymbol];
  return result;
}

}  // namespace tolvex::report
