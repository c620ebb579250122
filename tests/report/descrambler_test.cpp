/*
 * Checks that scrambled strings are turned back into plain text, both through the whole path and
 * stage by stage. Mode 1 only substitutes symbols, while other modes first decode radix-64 text
 * and then substitute. The alphabet and the table come from settings, so each test sets up a
 * ReportEnv before it calls the code. ScrambleForTest supplies the input for the round trips, and
 * a table that is absent or malformed has to end in an error that names its setting.
 */
#include "report/descrambler.h"

#include "platform/error.h"
#include "report_env.h"

#include <gtest/gtest.h>
#include <QByteArray>

using tolvex::report::DecodeRadix64;
using tolvex::report::DescrambleString;
using tolvex::report::SubstituteSymbols;
using namespace tolvex::test;

namespace {

// Each byte becomes the character with the same code, stored as UTF-8: byte 0x80 turns into the
// two bytes C2 80. The decoder's results are expected in this form, so raw bytes can't be compared
// directly.
std::string Latin1(const QByteArray& bytes) { return QString::fromLatin1(bytes).toStdString(); }

TEST(Descrambler, UndoesTheScramblerInBothModes) {
  ReportEnv env;
  struct Case {
    QString plain;
    int mode;
  };
  const Case cases[] = {
      {QStringLiteral("Mx7-Qa!r2&Zk"), 2},  // 12 characters from 16
      {QStringLiteral("a b~c"), 2},         // a blank stays; 5 = 3 + 2 leftover
      {QStringLiteral("!~"), 2},            // both ends of the table
      {QStringLiteral("x"), 2},             // one leftover character
      {QString(), 2},
      {QStringLiteral("Key with blanks ~!"), 1},
      {QStringLiteral("\u00e9\t\u4e2d"), 1},  // outside 33..126: unchanged
  };
  for (const Case& c : cases) {
    const std::string scrambled = ScrambleForTest(c.plain, c.mode).toStdString();
    EXPECT_EQ(DescrambleString(scrambled, c.mode), c.plain.toStdString())
        << c.plain.toStdString() << " mode " << c.mode;
  }
  // Any mode other than 1 decodes first.
  EXPECT_EQ(DescrambleString(ScrambleForTest(QStringLiteral("abc"), 2).toStdString(), 7), "abc");
  // 16 characters of 6 bits carry 16 * 6 / 8 = 12 bytes.
  EXPECT_EQ(ScrambleForTest(TestArchivePassword(), 2).size(), 16);
}

TEST(Descrambler, RadixStageIsBase64BitOrderWithItsOwnAlphabet) {
  // With the usual base64 alphabet the stage must agree with an independent decoder.
  const QString base64 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
  // The radix stage needs only the alphabet, but the DescrambleString call at the end of this test
  // also reads the table.
  ReportEnv env({{QStringLiteral("ScrambleAlphabet"), base64}, {QStringLiteral("ScrambleTable"), TestTable()}});
  QByteArray bytes;
  // 37 is odd, so 256 steps modulo 256 give each byte value exactly once, in mixed order: 5, 42,
  // 79 and so on.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>((i * 37 + 5) & 0xFF);
  // The lengths cover the remainders 0, 1 and 2 of a division by 3, so full groups and both kinds
  // of leftover are decoded.
  for (qsizetype n : {0, 1, 2, 3, 4, 5, 255, 256}) {
    const QByteArray part = bytes.left(n);
    const std::string encoded = part.toBase64(QByteArray::OmitTrailingEquals).toStdString();
    EXPECT_EQ(DecodeRadix64(encoded), Latin1(part)) << "length " << n;
  }
  // A character outside the alphabet ends the text; what follows is ignored.
  EXPECT_EQ(DecodeRadix64("VGVz=dA"), "Tes");
  // "VGV" holds 18 bits: two whole bytes, "Te", and 2 spare bits that are dropped.
  EXPECT_EQ(DecodeRadix64("VGV*zdA"), "Te");
  EXPECT_EQ(DecodeRadix64("*VGVz"), "");
  EXPECT_EQ(DecodeRadix64(""), "");
  // The second stage never touches decoded characters outside 33..126.
  EXPECT_EQ(DescrambleString("gP8g", 2), Latin1(QByteArray("\x80\xff\x20", 3)));
}

TEST(Descrambler, SubstitutesOnlyCodes33To126) {
  ReportEnv env;
  const QString table = TestTable();
  EXPECT_EQ(SubstituteSymbols(" "), " ");
  // The table index is the code minus 33, so "!" (33) takes entry 0 and "~" (126) takes entry 93,
  // the last one used.
  EXPECT_EQ(SubstituteSymbols("!"), QString(table[0]).toStdString());
  EXPECT_EQ(SubstituteSymbols("~"), QString(table[93]).toStdString());
  EXPECT_EQ(SubstituteSymbols(" \x7f\u00a0\n"), " \x7f\u00a0\n");
  EXPECT_EQ(SubstituteSymbols(""), "");
}

TEST(Descrambler, MissingOrInvalidTablesRaiseClearErrors) {
  const QString alphabet = TestAlphabet();
  // The copy keeps its full length and only repeats its first character, so a length check alone
  // would not reject it.
  QString duplicate = alphabet;
  duplicate[1] = duplicate[0];
  struct Case {
    const char* setting;
    QString value;  // empty: left out
  };
  const Case cases[] = {
      {"ScrambleAlphabet", QString()}, {"ScrambleAlphabet", alphabet.left(63)},
      {"ScrambleAlphabet", duplicate}, {"ScrambleAlphabet", alphabet + u'!'},
      {"ScrambleTable", QString()},    {"ScrambleTable", TestTable().left(93)},
  };
  for (const Case& c : cases) {
    auto settings = DefaultSettings();
    // The default is removed first, so a case with an empty value tests a setting that is absent,
    // not one that is present but blank.
    settings.remove(QString::fromLatin1(c.setting));
    if (!c.value.isEmpty()) settings[QString::fromLatin1(c.setting)] = c.value;
    ReportEnv env(settings);
    try {
      (void)DescrambleString(ScrambleForTest(QStringLiteral("abc"), 2).toStdString(), 2);
      ADD_FAILURE() << c.setting << " of " << c.value.size() << " characters was accepted";
    } catch (const tolvex::Error& error) {
      // The message has to contain the setting's name; an error of the right type alone is not
      // enough.
      EXPECT_NE(QString::fromUtf8(error.what()).indexOf(QString::fromLatin1(c.setting)), -1) << error.what();
    }
  }
}

}  // namespace
