/*
 * Pins down how text is cut at a separator character and when a field counts as a decimal number,
 * using plain in-memory strings.
 */
#include "platform/text_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

using tolvex::platform::ParseDecimal;
using tolvex::platform::SplitText;
using Pieces = std::vector<std::string_view>;

TEST(TextFields, EverySeparatorEndsAPieceEmptyOnesIncluded) {
  EXPECT_EQ(SplitText("", '\n'), Pieces{""});
  EXPECT_EQ(SplitText("a", '\n'), Pieces{"a"});
  EXPECT_EQ(SplitText("a\n", '\n'), (Pieces{"a", ""}));
  // Three separators give four pieces, two of them empty.
  EXPECT_EQ(SplitText("\na\n\nb", '\n'), (Pieces{"", "a", "", "b"}));
  EXPECT_EQ(SplitText("run-12-34-x", '-'), (Pieces{"run", "12", "34", "x"}));
}

TEST(TextFields, OnlyAWholePlainDecimalFieldIsANumber) {
  uint32_t u = 7;
  EXPECT_TRUE(ParseDecimal("4294967295", &u));
  EXPECT_EQ(u, 4294967295u);
  for (const std::string_view bad : {"", " 1", "1 ", "+1", "-1", "0x10", "4294967296", "12a"}) {
    // Set again for each text, so a value written by one failed parse cannot affect the next
    // check.
    u = 7;
    EXPECT_FALSE(ParseDecimal(bad, &u)) << bad;
    EXPECT_EQ(u, 7u) << bad;  // left as it was
  }
  int64_t s = 0;
  EXPECT_TRUE(ParseDecimal("-42", &s));
  EXPECT_EQ(s, -42);
}

}  // namespace
