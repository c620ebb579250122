/*
 * Checks the conversion between QColor and the stored colour number, both ways for plain colours
 * and towards QColor for the negative numbers that stand for system colours.
 */
#include "ui/controls/style/windows_color.h"

#include <gtest/gtest.h>

namespace tolvex::style {
namespace {

TEST(WindowsColor, StoredValuesAreBlueGreenRed) {
  EXPECT_EQ(FromWindowsColor(13010179), QColor(0x03, 0x85, 0xC6));
  EXPECT_EQ(ToWindowsColor(QColor(0x03, 0x85, 0xC6)), 13010179);
  EXPECT_EQ(RgbToWindows(0x0385C6), 13010179);
  EXPECT_EQ(ToWindowsColor(QColor(0x12, 0x34, 0x56, 7)), 0x563412) << "alpha is dropped";
  EXPECT_EQ(FromWindowsColor(0x02FFFFFF), QColor(255, 255, 255)) << "flag bits above 24 are ignored";
}

TEST(WindowsColor, NegativeValuesNameSystemColours) {
  // The top byte FF makes the number negative, and the low bits carry the index.
  EXPECT_EQ(SystemColor(8), static_cast<TColor>(0xFF000008));
  EXPECT_EQ(FromWindowsColor(SystemColor(8)), QColor(0, 0, 0));            // window text
  EXPECT_EQ(FromWindowsColor(SystemColor(5)), QColor(255, 255, 255));      // window
  EXPECT_EQ(FromWindowsColor(SystemColor(16)), QColor(0xA0, 0xA0, 0xA0));  // button shadow
  EXPECT_EQ(FromWindowsColor(SystemColor(31)), QColor(0, 0, 0)) << "unknown index";
  // Masked to 24 bits, -1 would be white; black shows that the sign counts first.
  EXPECT_EQ(FromWindowsColor(-1), QColor(0, 0, 0));
}

}  // namespace
}  // namespace tolvex::style
