#include "platform/text_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using tolvex::platform::FormatText;
using tolvex::platform::TryFormatText;
using tolvex::platform::Utf16Units;
using tolvex::platform::ValidUtf8;

namespace {

TEST(TextFormat, DelphiPlaceholders) {
  EXPECT_EQ(FormatText("%s; LastError = %d(%s)", {"x", 2, "No such file"}), "x; LastError = 2(No such file)");
  EXPECT_EQ(FormatText("%s_%.8x", {"app", 11}), "app_0000000B");
  EXPECT_EQ(FormatText("%x", {-1}), "FFFFFFFF");
  EXPECT_EQ(FormatText("%u", {-1}), "4294967295");
  EXPECT_EQ(FormatText("%d%%", {50}), "50%");
  EXPECT_EQ(FormatText("[%5s|%-3d]", {"ab", 7}), "[   ab|7  ]");
  EXPECT_EQ(FormatText("%1:s %0:s", {"a", "b"}), "b a");
  EXPECT_EQ(FormatText("%s", {true}), "True");
  EXPECT_EQ(FormatText("%d", {int64_t(1) << 40}), "1099511627776");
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
    EXPECT_FALSE(TryFormatText(f, {"text"})) << f;
    EXPECT_EQ(FormatText(f, {"text"}), f);
  }
}

// Widths and precisions count UTF-16 units, as the log readers and the message texts
// always have: one for a letter with an accent, two for a character beyond the BMP, one
// for each byte that is not UTF-8 (it reaches the log as U+FFFD).
TEST(TextFormat, WidthsCountUtf16Units) {
  struct Case {
    const char* format;
    const char* text;
    const char* expected;
  } const cases[] = {
      {"[%5s]", "\xC3\xA9t\xC3\xA9", "[  \xC3\xA9t\xC3\xA9]"},                  // "été": 3 units
      {"[%-5s]", "\xE6\x97\xA5\xE6\x9C\xAC", "[\xE6\x97\xA5\xE6\x9C\xAC   ]"},  // two CJK: 2 units
      {"[%4s]", "\xF0\x9F\x98\x80", "[  \xF0\x9F\x98\x80]"},                    // an emoji: 2 units
      {"[%3s]", "\xFF", "[  \xFF]"},                                            // a stray byte: 1 unit
      {"[%.2s]", "\xC3\xA9t\xC3\xA9", "[\xC3\xA9t]"},
      {"[%.1s]", "a\xF0\x9F\x98\x80", "[a]"},  // half an emoji is left out whole
      {"[%.2s]", "a\xF0\x9F\x98\x80", "[a]"},
      {"[%.3s]", "a\xF0\x9F\x98\x80", "[a\xF0\x9F\x98\x80]"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatText(c.format, {c.text}), c.expected) << c.format << " " << c.text;
}

TEST(TextFormat, Utf16UnitsReplaceEachBadByte) {
  EXPECT_EQ(Utf16Units("a\xC3\xA9\xF0\x9F\x98\x80"), (std::u16string{u'a', 0xE9, 0xD83D, 0xDE00}));
  // Overlong forms, encoded surrogates, a cut sequence and bytes that never start one.
  EXPECT_EQ(Utf16Units("\xE0\x80\x80x"), u"\uFFFD\uFFFD\uFFFDx");
  EXPECT_EQ(Utf16Units("\xED\xA0\x80z"), u"\uFFFD\uFFFD\uFFFDz");
  EXPECT_EQ(Utf16Units("\xF0\x9F\x98"), u"\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(Utf16Units("\xC3"), u"\uFFFD");
  EXPECT_EQ(Utf16Units("\xF5\x80\xC1\xBF"), u"\uFFFD\uFFFD\uFFFD\uFFFD");
}

TEST(TextFormat, ValidUtf8ReplacesEachBadByteAndKeepsTheRest) {
  // Good text, U+FFFD itself and the noncharacter U+FFFF stay byte for byte.
  const std::string good = "a\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBF";
  EXPECT_EQ(ValidUtf8(good), good);
  EXPECT_EQ(ValidUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  EXPECT_EQ(ValidUtf8("\xED\xA0\x80z"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz");
  EXPECT_EQ(ValidUtf8("x\xE2\x82"), "x\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(ValidUtf8("\xFF"), "\xEF\xBF\xBD");
}

}  // namespace
