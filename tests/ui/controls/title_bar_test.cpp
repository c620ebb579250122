/*
 * Checks where the title bar puts its caption, when it paints the textured background, how it
 * keeps the caption readable and when it passes the caption on to its window. The layout is
 * computed while painting, so the tests render the bar first and then read back the caption
 * rectangle or the font colour.
 */
#include "ui/controls/title_bar.h"

#include "ui/controls/control_test_util.h"
#include "ui/controls/style/theme.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QFrame>

namespace tolvex::controls {
namespace {

using style::RgbToWindows;

TEST(TitleBarTest, CaptionSitsAtTheOffsetCentredInTheBand) {
  struct Case {
    int height;
    int caption_left;
    int pixels;
  };
  for (const Case& c : {Case{39, 20, 19}, Case{39, 35, 13}, Case{26, 20, 13}}) {
    TZqTitleBar bar;
    bar.SetBarStyle(TZqTitleBarStyle::tbsV9);
    bar.resize(300, c.height);
    bar.setFont(FontFromHeight(QStringLiteral("Segoe UI"), -c.pixels));
    bar.SetCaptionLeft(c.caption_left);
    bar.SetFontColor(RgbToWindows(0x2D2D2D));
    bar.SetCaption(QStringLiteral("Application error"));
    const QImage face = bar.Render();
    const QFontMetrics fm(bar.font());
    const int h = fm.height();
    // The caption is centred in the height less two rows and then moved down by one. With a bar of
    // 39 and a font height of 25 that is (39 - 25 - 2) / 2 + 2 - 1 = 7, so the text spans 7 to 32.
    const int top = (c.height - h - 2) / 2 + 2 - 1;
    const style::TRect& r = bar.CaptionRect();
    EXPECT_EQ(r.Left, c.caption_left);
    EXPECT_EQ(r.Top, top);
    EXPECT_EQ(r.Bottom, top + h);
    EXPECT_EQ(r.Right, c.caption_left + fm.horizontalAdvance(QStringLiteral("Application error")));
    EXPECT_TRUE(test::HasPixel(face, r.ToQRect(), test::Rgb(RgbToWindows(0x2D2D2D))));
    // Nothing is drawn left of the offset: the band is the plain colour there.
    for (int x = 0; x < c.caption_left; ++x) EXPECT_EQ(test::Opaque(face.pixel(x, c.height / 2)), 0xFFFFFFFFu);
  }
}

TEST(TitleBarTest, TextureOnlyAfterSwitchingBackToTheFirstStyle) {
  TZqTitleBar bar;
  bar.resize(200, 39);
  EXPECT_FALSE(bar.ShowBackground());  // created as tbsV8 and never changed: plain
  EXPECT_EQ(test::Opaque(bar.Render().pixel(100, 20)), 0xFFFFFFFFu);
  bar.SetBarStyle(TZqTitleBarStyle::tbsV9);
  bar.SetBarStyle(TZqTitleBarStyle::tbsV8);
  EXPECT_TRUE(bar.ShowBackground());
  const QImage face = bar.Render();
  EXPECT_LT(qBlue(face.pixel(100, 20)), 200);  // the blue gradient
  EXPECT_GT(qBlue(face.pixel(100, 20)), qRed(face.pixel(100, 20)));
}

TEST(TitleBarTest, FontColourEqualToTheBarColourIsForcedToTheTextColour) {
  TZqTitleBar bar;
  bar.resize(200, 39);
  // Text in the bar's own colour would be invisible. The replacement is not just used for the one
  // painting: FontColor itself returns the new value afterwards.
  bar.SetFontColor(bar.Color());
  bar.Render();
  EXPECT_EQ(bar.FontColor(), style::ThemeColor(1));
}

TEST(TitleBarTest, CaptionNamesAPlainWindowOnly) {
  QWidget plain;
  auto* bar = new TZqTitleBar(&plain);
  bar->SetCaption(QStringLiteral("Tolvex"));
  EXPECT_EQ(plain.windowTitle(), QStringLiteral("Tolvex"));
  QFrame derived;  // a window of a derived class keeps its own title
  auto* other = new TZqTitleBar(&derived);
  other->SetCaption(QStringLiteral("Tolvex"));
  EXPECT_TRUE(derived.windowTitle().isEmpty());
}

}  // namespace
}  // namespace tolvex::controls
