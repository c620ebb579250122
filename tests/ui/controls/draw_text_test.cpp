/*
 * Checks text measuring and drawing with the Windows DrawText flags against Qt's own font metrics.
 * Most expected widths and heights are computed from QFontMetrics of the same font instead of
 * being written as numbers, so they follow whichever font is installed. MeasureRect takes a
 * rectangle and writes the needed right and bottom edges back into it; drawing is judged by which
 * pixel columns of an image carry ink.
 */
#include "ui/controls/draw_text.h"
#include "ui/controls/fonts.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>

namespace tolvex::controls {
namespace {

using style::TRect;

QFont Tahoma13() { return FontFromHeight(QStringLiteral("Tahoma"), -13); }

TEST(FontsTest, DesignFamiliesResolveToTheInstalledFreeFonts) {
  ASSERT_TRUE(InstallFontSubstitutions()) << "install fonts-wine and fonts-open-sans (scripts/install-deps.sh)";
  EXPECT_EQ(QFontInfo(Tahoma13()).family(), QStringLiteral("Tahoma"));
  EXPECT_EQ(QFontInfo(FontFromPoints(QStringLiteral("Segoe UI"), 10)).family(), QStringLiteral("Open Sans"));
  // At 96 pixels to the inch, 10 points are 13.33 pixels and 8 points are 10.67, so the size is
  // rounded to the nearest pixel: 13 and 11.
  EXPECT_EQ(FontFromPoints(QStringLiteral("Segoe UI"), 10).pixelSize(), 13);
  EXPECT_EQ(FontFromPoints(QStringLiteral("Segoe UI"), 8).pixelSize(), 11);
}

TEST(DrawTextTest, CalcRectMeasuresLinesTabsAndPrefixes) {
  const QFont font = Tahoma13();
  const QFontMetrics fm(font);
  struct Case {
    QString text;
    unsigned flags;
    int width;
    int lines;
    int right;
  };
  // The first tab stop is eight average characters in; the "a" is narrower, so the "b" starts at
  // the stop and not right after it.
  const int tab = fm.averageCharWidth() * 8;
  const Case cases[] = {
      {"Send now", 0, 0, 1, fm.horizontalAdvance("Send now")},
      {"a\r\nbb\ncc", 0, 0, 3, fm.horizontalAdvance("bb")},
      {"a\nbb", DT_SINGLELINE, 0, 1, fm.horizontalAdvance("abb")},
      {"&Yes", 0, 0, 1, fm.horizontalAdvance("Yes")},
      {"&Yes", DT_NOPREFIX, 0, 1, fm.horizontalAdvance("&Yes")},
      {"a&&b", 0, 0, 1, fm.horizontalAdvance("a&b")},
      {"a\tb", DT_EXPANDTABS, 0, 1, tab + fm.horizontalAdvance("b")},
      {"a\tb", 0, 0, 1, fm.horizontalAdvance("ab")},
      {"", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The rectangle starts with no width or height. Without DT_WORDBREAK that limits nothing, and
    // the call widens it to the longest line.
    TRect rect{0, 0, c.width, 0};
    const int height = MeasureRect(font, c.text, &rect, c.flags);
    EXPECT_EQ(height, c.lines * fm.height()) << c.text.toStdString();
    EXPECT_EQ(rect.Bottom, height) << c.text.toStdString();
    EXPECT_EQ(rect.Right, c.right) << c.text.toStdString();
  }
}

TEST(DrawTextTest, WordBreakWrapsAtSpacesAndKeepsLongWordsWhole) {
  const QFont font = Tahoma13();
  const QFontMetrics fm(font);
  const int word = fm.horizontalAdvance("word");
  // Room for one word but not for two, so each goes on its own line and the right edge shrinks to
  // the word.
  TRect rect{0, 0, word + 2, 0};
  EXPECT_EQ(MeasureRect(font, "word word word", &rect, DT_WORDBREAK), 3 * fm.height());
  EXPECT_EQ(rect.Right, word);
  // A word wider than the 5 pixels is not broken; the rectangle grows to hold it.
  TRect narrow{0, 0, 5, 0};
  EXPECT_EQ(MeasureRect(font, "extraordinarily", &narrow, DT_WORDBREAK), fm.height());
  EXPECT_EQ(narrow.Right, fm.horizontalAdvance("extraordinarily"));
}

TEST(DrawTextTest, MeasureTextAddsOnePixelEachWay) {
  const QFont font = Tahoma13();
  const QFontMetrics fm(font);
  EXPECT_EQ(MeasureText(nullptr, &font, "Cancel", 0), QSize(fm.horizontalAdvance("Cancel") + 1, fm.height() + 1));
  const int word = fm.horizontalAdvance("word");
  EXPECT_EQ(MeasureText(nullptr, &font, "word word", word + 3), QSize(word + 1, 2 * fm.height() + 1));
}

// The columns that carry ink in a row band of a white image painted with black text.
std::pair<int, int> InkColumns(const QImage& image) {
  // -1 marks an image with no ink, which then fails the lower bound in the alignment cases.
  int first = -1;
  int last = -1;
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      // Lighter greys are left out, so faint edge smoothing does not count as ink.
      if (qGray(image.pixel(x, y)) < 160) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  return {first, last};
}

TEST(DrawTextTest, AlignmentAndEllipsisPlaceTheInkInsideTheRectangle) {
  const QFont font = Tahoma13();
  struct Case {
    unsigned flags;
    QString text;
    int min_first;
    int max_last;
  };
  const Case cases[] = {
      {DT_LEFT, "III", 10, 40},
      {DT_RIGHT, "III", 90, 109},
      {DT_CENTER, "III", 45, 75},
      {DT_END_ELLIPSIS, "a long caption that does not fit", 10, 109},
  };
  for (const Case& c : cases) {
    QImage image(120, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // The last two numbers are edges, not sizes, and the right one is exclusive: the area is 100
    // pixels wide and ends at column 109.
    TRect rect{10, 5, 110, 25};
    DrawText(&image, font, Qt::black, c.text, &rect, c.flags | DT_SINGLELINE | DT_VCENTER);
    const auto [first, last] = InkColumns(image);
    EXPECT_GE(first, c.min_first) << c.flags;
    EXPECT_LE(last, c.max_last) << c.flags;
    EXPECT_GE(last, first) << c.flags;
  }
  // Without the ellipsis the line is clipped at the rectangle; with it the last ink is the dots.
  QImage image(120, 30, QImage::Format_ARGB32);
  image.fill(Qt::white);
  TRect rect{10, 5, 110, 25};
  DrawText(&image, font, Qt::black, "a long caption that does not fit", &rect, DT_END_ELLIPSIS);
  const QFontMetrics fm(font);
  const int dots = fm.horizontalAdvance("...");
  const int last_ink = InkColumns(image).second;
  // The cut falls between characters, so the dots may end a little short of 110; two average
  // character widths allow for that.
  EXPECT_GT(last_ink, 110 - dots - fm.averageCharWidth() * 2);
}

}  // namespace
}  // namespace tolvex::controls
