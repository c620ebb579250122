/*
 * Pins the palette, the button colour presets and the parsing of stored colour text to exact
 * numbers. ThemeColor picks its column by the skin name, which stays set between calls, so tests
 * that need another skin set it through a scope object and the rest count on the empty name.
 * Presets and parser are compared with the palette too, because some of their answers come from it
 * and change with the skin.
 */
#include "ui/controls/style/theme.h"
#include "ui/controls/style/windows_color.h"

#include <gtest/gtest.h>

namespace tolvex::style {
namespace {

// The destructor sets the empty name and not the one that was there before, so two scopes must not
// be nested: the end of the inner one would also end the outer skin.
class SkinNameScope {
 public:
  explicit SkinNameScope(const QString& name) { SetThemeSkinName(name); }
  ~SkinNameScope() { SetThemeSkinName(QString()); }
};

TEST(Palette, DefaultColumn) {
  // Blue is in the high byte and red in the low one: 13010179 is 0xC68503, that is red 03, green
  // 85, blue C6.
  const TColor expected[] = {0,        7039851,  10921638, 16777215, 13010179, 16777215, 16777215, 16777215, 16777215,
                             16750899, 16777215, 14276821, 14276821, 15592680, 16777215, 16710648, 0,        0};
  for (int index = 0; index <= 17; ++index) EXPECT_EQ(ThemeColor(index), expected[index]) << index;
  EXPECT_EQ(ThemeColor(-1), 0);
}

TEST(Palette, DarkColumnForDarknightInAnyCase) {
  SkinNameScope skin(QStringLiteral("DarkNight"));
  EXPECT_FALSE(IsDefaultSkin());
  const QColor f5(0xF5, 0xF5, 0xF5), dd(0xDD, 0xDD, 0xDD), bg(0x23, 0x1F, 0x22);
  const struct {
    int index;
    QColor color;
  } cases[] = {{1, f5},  {16, f5}, {2, dd},  {3, QColor(255, 255, 255)},     {4, QColor(0x03, 0x85, 0xC6)}, {5, bg},
               {6, bg},  {7, bg},  {8, bg},  {9, QColor(0x34, 0x31, 0x34)},  {10, QColor(255, 255, 255)},   {11, bg},
               {12, bg}, {13, bg}, {14, bg}, {15, QColor(0x2B, 0x30, 0x39)}, {17, QColor(0, 0, 0)}};
  for (const auto& c : cases) EXPECT_EQ(FromWindowsColor(ThemeColor(c.index)), c.color) << c.index;
}

// Not being the default skin is not enough for the dark column: "blue" and "darknight2" answer
// false to IsDefaultSkin and still get 7039851, so the dark name is not matched as a mere prefix.
TEST(Palette, OtherSkinNamesKeepTheDefaultColumn) {
  const struct {
    const char* name;
    bool is_default;
  } cases[] = {{"", true}, {"default", true}, {"DEFAULT", true}, {"blue", false}, {"darknight2", false}};
  for (const auto& c : cases) {
    SkinNameScope skin(QString::fromLatin1(c.name));
    EXPECT_EQ(IsDefaultSkin(), c.is_default) << c.name;
    EXPECT_EQ(ThemeColor(1), 7039851) << c.name;
  }
}

TEST(Presets, Tables) {
  using P = TButtonColorPreset;
  const TColor blue[] = {RgbToWindows(0x0385C6), RgbToWindows(0x04A9FB), RgbToWindows(0x026597),
                         RgbToWindows(0xCBE8F9)};
  const TColor green[] = {RgbToWindows(0x37A43C), RgbToWindows(0x4DC753), RgbToWindows(0x248529),
                          RgbToWindows(0xE5EEC1)};
  const TColor white = RgbToWindows(0xFFFFFF);
  for (int state = 0; state < 4; ++state) {
    SCOPED_TRACE(state);
    EXPECT_EQ(GetPresetColor(1, P::bcpCustom, state), 0);
    EXPECT_EQ(GetPresetColor(4, P::bcpCustom, state), 0);
    EXPECT_EQ(GetPresetColor(1, P::bcpGeneral, state), blue[state]);
    EXPECT_EQ(GetPresetColor(1, P::bcpAlternative, state), green[state]);
    EXPECT_EQ(GetPresetColor(2, P::bcpGeneral, state), white);
    EXPECT_EQ(GetPresetColor(3, P::bcpAlternative, state), white);
    // The inversed preset turns role 2 round: blue by state where bcpGeneral gives white.
    EXPECT_EQ(GetPresetColor(2, P::bcpGeneralInversed, state), blue[state]);
    EXPECT_EQ(GetPresetColor(3, P::bcpAlternativeInversed, state), green[state]);
    EXPECT_EQ(GetPresetColor(4, P::bcpGeneralInversed, state), blue[state]);
    EXPECT_EQ(GetPresetColor(4, P::bcpAlternative, state), green[state]);
    // The inversed backgrounds follow the palette, not the table's zero.
    EXPECT_EQ(GetPresetColor(1, P::bcpGeneralInversed, state), ThemeColor(6));
    EXPECT_EQ(GetPresetColor(1, P::bcpAlternativeInversed, state), ThemeColor(6));
  }
  // In the default column entry 6 is 16777215, the same as plain white, so the dark skin is needed
  // to show that the answer comes from the palette.
  SkinNameScope skin(QStringLiteral("darknight"));
  EXPECT_EQ(GetPresetColor(1, P::bcpGeneralInversed, 0), RgbToWindows(0x231F22));
}

TEST(Presets, OutOfRangeGivesWhite) {
  using P = TButtonColorPreset;
  // Roles run from 1 to 4 and states from 0 to 3; each pair steps just outside one end.
  for (const auto& [role, state] : {std::pair{0, 0}, {5, 0}, {1, -1}, {1, 4}}) {
    EXPECT_EQ(GetPresetColor(role, P::bcpGeneral, state), 16777215) << role << "/" << state;
  }
}

TEST(Presets, InversedBackgroundIgnoresTheStateEvenOutOfRange) {
  using P = TButtonColorPreset;
  // The dark column tells the palette's entry 6 apart from the white of an out-of-range answer.
  SkinNameScope skin(QStringLiteral("darknight"));
  const TColor dark = RgbToWindows(0x231F22);
  for (const int state : {-1, 4, 1000, INT32_MIN}) {
    EXPECT_EQ(GetPresetColor(1, P::bcpGeneralInversed, state), dark) << state;
    EXPECT_EQ(GetPresetColor(1, P::bcpAlternativeInversed, state), dark) << state;
    EXPECT_EQ(GetPresetColor(2, P::bcpGeneralInversed, state), 16777215) << state;
  }
  EXPECT_EQ(GetPresetColor(0, P::bcpGeneralInversed, 0), 16777215);
}

// The default 5 is none of the greys, so a 5 in the answer means that the text was refused as a
// whole: "12x" does not yield 12.
TEST(ParseStyleColor, NumbersDefaultsAndTheGreys) {
  const TColor grey = 7039851;  // ThemeColor(1)
  const struct {
    const char* text;
    TColor def;
    TColor expected;
  } cases[] = {
      {"13010179", 5, 13010179},
      {"2960685", 5, grey},  // #2D2D2D
      {"7039851", 5, grey},  // #6B6B6B
      {"0", 5, grey},
      {"-16777208", 5, SystemColor(8)},
      {"blue", 5, 5},
      {"", 5, 5},
      {"12x", 5, 5},
      {"$FF", 5, 5},            // decimal only
      {"blue", 2960685, grey},  // a default that is one of the greys is remapped too
      {"blue", 0, grey},
      {"4294967296", 5, 0},  // 2^32: not zero as a number, zero as a colour
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseStyleColor(QString::fromLatin1(c.text), c.def), c.expected) << c.text;
  }
  // The greys become whatever ThemeColor(1) is now, so the same text gives F5F5F5 here.
  SkinNameScope skin(QStringLiteral("darknight"));
  EXPECT_EQ(ParseStyleColor(QStringLiteral("2960685"), 5), RgbToWindows(0xF5F5F5));
}

}  // namespace
}  // namespace tolvex::style
