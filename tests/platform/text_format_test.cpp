#include "platform/text_format.h"

#include <gtest/gtest.h>

using tolvex::platform::FormatText;
using tolvex::platform::TryFormatText;

namespace {

TEST(TextFormat, DelphiPlaceholders) {
  EXPECT_EQ(
      FormatText(QStringLiteral("%s; LastError = %d(%s)"), {QStringLiteral("x"), 2, QStringLiteral("No such file")}),
      QStringLiteral("x; LastError = 2(No such file)"));
  EXPECT_EQ(FormatText(QStringLiteral("%s_%.8x"), {QStringLiteral("app"), 11}), QStringLiteral("app_0000000B"));
  EXPECT_EQ(FormatText(QStringLiteral("%x"), {-1}), QStringLiteral("FFFFFFFF"));
  EXPECT_EQ(FormatText(QStringLiteral("%u"), {-1}), QStringLiteral("4294967295"));
  EXPECT_EQ(FormatText(QStringLiteral("%d%%"), {50}), QStringLiteral("50%"));
  EXPECT_EQ(FormatText(QStringLiteral("[%5s|%-3d]"), {QStringLiteral("ab"), 7}), QStringLiteral("[   ab|7  ]"));
  EXPECT_EQ(FormatText(QStringLiteral("%1:s %0:s"), {QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("b a"));
  EXPECT_EQ(FormatText(QStringLiteral("%s"), {true}), QStringLiteral("True"));
  EXPECT_EQ(FormatText(QStringLiteral("%d"), {qint64(1) << 40}), QStringLiteral("1099511627776"));
}

TEST(TextFormat, ArgumentsThatDoNotFitGiveTheRawText) {
  // Widths, precisions and indexes far beyond any int must not overflow while read.
  const char* const formats[] = {"%s %s",
                                 "%d",
                                 "%q",
                                 "100%",
                                 "%9999999999s",
                                 "%5:s",
                                 "%99999999999s",
                                 "%.99999999999s",
                                 "%-99999999999s",
                                 "%99999999999:s",
                                 "%4097s",
                                 "%1.4097s"};
  for (const char* f : formats) {
    EXPECT_FALSE(TryFormatText(QString::fromLatin1(f), {QStringLiteral("text")})) << f;
    EXPECT_EQ(FormatText(QString::fromLatin1(f), {QStringLiteral("text")}), QString::fromLatin1(f));
  }
}

}  // namespace
