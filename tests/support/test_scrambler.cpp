/*
 * Supplies fixed tables and encodes text with them: each character is first replaced by its
 * position in the table, then, except in mode 1, the low bytes are regrouped into 6-bit indexes
 * into the alphabet.
 */
#include "support/test_scrambler.h"

namespace tolvex::test {

QString TestAlphabet() { return QStringLiteral("kQ3wZr8-TfLmA0xVbN5yHcJ_p1UeGdK7sWn4RoEi2BtYh9FlOgD6qPjSuXzIvCaM"); }

QString TestTable() {
  // 29 and 94 have no common factor, so every code appears once.
  QString table;
  for (int i = 0; i < 94; ++i) table += QChar(static_cast<char16_t>(33 + (i * 29 + 11) % 94));
  return table;
}

QString ScrambleForTest(const QString& plain, int mode, const QString& alphabet, const QString& table) {
  QString substituted = plain;
  for (QChar& c : substituted) {
    // Position 0 of the test table holds ',' (33 + 11), so ',' becomes '!' (33); codes outside 33
    // to 126 stay as they are.
    const qsizetype at = table.indexOf(c);
    if (c.unicode() >= 33 && c.unicode() <= 126 && at >= 0) c = QChar(static_cast<char16_t>(33 + at));
  }
  if (mode == 1) return substituted;
  QString out;
  quint32 bits = 0;
  int held = 0;
  for (const QChar c : substituted) {
    bits = (bits << 8) | (c.unicode() & 0xFF);
    held += 8;
    while (held >= 6) {
      held -= 6;
      out += alphabet[(bits >> held) & 0x3F];
    }
    bits &= (1u << held) - 1;
  }
  // A single byte 0x41 gives index 16 from its first six bits; the two left over, 01, are shifted
  // to 010000, again 16.
  if (held > 0) out += alphabet[(bits << (6 - held)) & 0x3F];
  return out;
}

}  // namespace tolvex::test
