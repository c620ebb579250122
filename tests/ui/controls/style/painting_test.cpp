/*
 * Checks the pixel routines of the painting code against results worked out by hand: smoothing one
 * pixel, vertical gradients, building a premultiplied picture from colours and a mask, and the dot
 * pattern. Integer division decides many of the expected values, so a change in rounding shows up
 * as a difference of one level. The routines change an image in place or fill a destination, and
 * null images, points outside and empty rectangles are tried as well.
 */
#include "ui/controls/style/painting.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvex::style {
namespace {

// Values are given row by row and the index is not checked, so the list needs at least w x h
// numbers. In a 3 x 3 image, pixel (1, 2) is value 2 x 3 + 1 = 7, counted from 0.
QImage Grey(int w, int h, std::vector<int> values) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int v = values[static_cast<size_t>(y * w + x)];
      image.setPixel(x, y, qRgb(v, v, v));
    }
  return image;
}

// '#' where the pixel has the colour, '.' elsewhere; one string per row.
std::vector<std::string> Map(const QImage& image, QRgb color) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.height(); ++y) {
    std::string row;
    for (int x = 0; x < image.width(); ++x) row += (image.pixel(x, y) == color) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(SmoothPixel, AveragesTheNeighbourhoodWithOutsidePixelsCountingAsCentre) {
  const std::vector<int> grid = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  const struct {
    QPoint point;
    int w, h;
    int expected;
  } cases[] = {
      {{1, 1}, 3, 3, 50},  // all nine inside: 450 / 9
      {{0, 0}, 3, 3, 18},  // 5 x 10 + 10 + 20 + 40 + 50 = 170; 170 / 9 = 18 (truncated)
      {{2, 2}, 3, 3, 81},  // 5 x 90 + 50 + 60 + 80 + 90 = 730 -> 81
      {{1, 1}, 2, 2, 41},  // the area, not the image, decides: 10 + 20 + 40 + 50 + 5 x 50 = 370 -> 41
  };
  for (const auto& c : cases) {
    // Each case starts from a new image because SmoothPixel writes its result into the image it
    // reads from.
    QImage image = Grey(3, 3, grid);
    SmoothPixel(&image, c.point, c.w, c.h);
    EXPECT_EQ(image.pixel(c.point), qRgb(c.expected, c.expected, c.expected)) << c.point.x() << "," << c.point.y();
    // Only the centre changes.
    int changed = 0;
    // The comparison adds 1 for every pixel that differs from the original grid. The limit is "at
    // most one" because the first case averages to 50, which the centre already has, and so
    // changes nothing.
    for (int i = 0; i < 9; ++i) changed += image.pixel(i % 3, i / 3) != Grey(3, 3, grid).pixel(i % 3, i / 3);
    EXPECT_LE(changed, 1);
  }
}

TEST(SmoothPixel, ChannelsAreSeparateAndAlphaStays) {
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(90, 0, 9, 100));
  image.setPixel(1, 0, qRgba(0, 90, 0, 255));
  // Red is (8 x 90 + 0) / 9 = 80, green (0 + 90) / 9 = 10 and blue (8 x 9 + 0) / 9 = 8. Alpha
  // stays 100 although the neighbour has 255.
  SmoothPixel(&image, {0, 0}, 2, 1);
  // Eight copies of the centre and one right neighbour.
  EXPECT_EQ(image.pixel(0, 0), qRgba(80, 10, 8, 100));
}

TEST(SmoothPixel, PointsOutsideTheImageAndNullCanvasAreIgnored) {
  QImage image = Grey(2, 2, {1, 2, 3, 4});
  const QImage before = image;
  // The point lies inside the 10 x 10 area but outside the 2 x 2 image, so checking it against the
  // area alone would not be enough.
  SmoothPixel(&image, {5, 0}, 10, 10);
  SmoothPixel(&image, {-1, -1}, 2, 2);
  SmoothPixel(nullptr, {0, 0}, 2, 2);
  EXPECT_EQ(image, before);
}

TEST(FillVerticalGradient, RowsStepTowardsButNeverReachTheBottomColour) {
  QImage image(3, 5, QImage::Format_RGB32);
  image.fill(qRgb(1, 2, 3));
  // #000000 -> #FF0064 over 4 rows, columns 1..1 only; row 4 is outside the rectangle.
  FillVerticalGradient(&image, {1, 0, 2, 4}, RgbToWindows(0x000000), RgbToWindows(0xFF0064));
  // Red in row d is 255 x d / 4, truncated: 0, 63, 127, 191. Blue is 100 x d / 4: 0, 25, 50, 75.
  // The full bottom colour would belong to row 4, which is no longer painted.
  const QRgb expected[] = {qRgb(0, 0, 0), qRgb(63, 0, 25), qRgb(127, 0, 50), qRgb(191, 0, 75)};
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(image.pixel(1, y), expected[y]) << y;
    EXPECT_EQ(image.pixel(0, y), qRgb(1, 2, 3));
    EXPECT_EQ(image.pixel(2, y), qRgb(1, 2, 3));
  }
  EXPECT_EQ(image.pixel(1, 4), qRgb(1, 2, 3));
}

TEST(FillVerticalGradient, FallingChannelsTruncateTowardsZero) {
  QImage image(1, 3, QImage::Format_RGB32);
  // 10 -> 0 over 3 rows: 10 + trunc(-10/3) = 7, 10 + trunc(-20/3) = 4 (not 6 and 3).
  FillVerticalGradient(&image, {0, 0, 1, 3}, RgbToWindows(0x0A0AFF), RgbToWindows(0x000000));
  // Blue falls from 255 by 85 a row without a remainder: 255, 170, 85. Red and green show the
  // truncation.
  EXPECT_EQ(image.pixel(0, 0), qRgb(10, 10, 255));
  EXPECT_EQ(image.pixel(0, 1), qRgb(7, 7, 170));
  EXPECT_EQ(image.pixel(0, 2), qRgb(4, 4, 85));
}

TEST(FillVerticalGradient, EmptyOrClippedRectangles) {
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(qRgb(9, 9, 9));
  const QImage before = image;
  FillVerticalGradient(&image, {0, 1, 2, 1}, 0, 0);  // height 0
  FillVerticalGradient(&image, {0, 2, 2, 1}, 0, 0);  // negative height
  FillVerticalGradient(nullptr, {0, 0, 2, 2}, 0, 0);
  EXPECT_EQ(image, before);
  // A rectangle larger than the image paints what lies inside: rows -2..3, d = y + 2.
  FillVerticalGradient(&image, {-5, -2, 9, 4}, RgbToWindows(0x000000), RgbToWindows(0x606060));
  // The step comes from the whole rectangle, not from its visible part: 96 levels over 6 rows is
  // 16 a row. Row 0 has d = 2 and gets 32, row 1 gets 48.
  EXPECT_EQ(image.pixel(0, 0), qRgb(32, 32, 32));
  EXPECT_EQ(image.pixel(1, 1), qRgb(48, 48, 48));
}

TEST(MakeAlphaBitmap, PremultipliedColoursWithOpacityFromTheMask) {
  QImage colors(3, 1, QImage::Format_ARGB32);
  colors.setPixel(0, 0, qRgba(200, 100, 50, 255));
  colors.setPixel(1, 0, qRgba(255, 255, 255, 0));  // the colour image's own alpha is ignored
  colors.setPixel(2, 0, qRgba(255, 10, 0, 255));
  QImage mask(2, 1, QImage::Format_RGB32);  // narrower than the colours: the rest is transparent
  mask.setPixel(0, 0, qRgb(255, 255, 255));
  mask.setPixel(1, 0, qRgb(0, 128, 255));  // (0 + 128 + 255) / 3 = 127
  QImage dest;
  MakeAlphaBitmap(colors, mask, &dest);
  ASSERT_EQ(dest.size(), QSize(3, 1));
  ASSERT_EQ(dest.format(), QImage::Format_ARGB32_Premultiplied);
  // The stored values are read directly, since pixel() would convert them back from premultiplied
  // form and hide what is being tested.
  const QRgb* raw = reinterpret_cast<const QRgb*>(dest.constScanLine(0));
  EXPECT_EQ(raw[0], qRgba(200, 100, 50, 255));
  EXPECT_EQ(raw[1], qRgba(127, 127, 127, 127));  // 255 * 127 / 255
  EXPECT_EQ(raw[2], qRgba(0, 0, 0, 0));
}

TEST(MakeAlphaBitmap, IndexedGreyMaskAsTheCaptionIconUsesIt) {
  QImage colors(1, 1, QImage::Format_RGB888);
  colors.setPixel(0, 0, qRgb(100, 200, 50));
  QImage mask(1, 1, QImage::Format_Indexed8);
  mask.setColorCount(256);
  // Palette entry i is grey level i, so the index 51 set below stands for the grey level 51.
  for (int i = 0; i < 256; ++i) mask.setColor(i, qRgb(i, i, i));
  mask.setPixel(0, 0, 51);
  QImage dest;
  MakeAlphaBitmap(colors, mask, &dest);
  // An opacity of 51 out of 255 is one fifth, so 100, 200 and 50 are stored as 20, 40 and 10.
  EXPECT_EQ(reinterpret_cast<const QRgb*>(dest.constScanLine(0))[0], qRgba(20, 40, 10, 51));
}

TEST(DrawDotPattern, CheckerboardOfTwoByTwoDotsOnAThreeByTwoGrid) {
  QImage image(9, 5, QImage::Format_RGB32);
  image.fill(qRgb(255, 255, 255));
  // Dots sit where cell and band are both even or both odd. Band 0 fills cells 0 and 2, columns 0
  // to 1 and 6 to 7; band 1 fills cell 1, columns 3 to 4.
  DrawDotPattern(&image, RgbToWindows(0x335D8B));
  // Bands 0..(5-2)/2 = 1, cells 0..(9-3)/3 = 2; row 4 is beyond the last band.
  const std::vector<std::string> expected = {
      "##....##.", "##....##.", "...##....", "...##....", ".........",
  };
  EXPECT_EQ(Map(image, qRgb(0x33, 0x5D, 0x8B)), expected);
}

TEST(DrawDotPattern, TinyImagesDoNotWriteOutside) {
  // In the first three sizes the dot at the origin is drawn, cut off where the image is smaller
  // than 2 x 2. The 0 x 0 image has no pixel to read, hence the check before the comparison.
  for (const QSize size : {QSize(1, 1), QSize(2, 1), QSize(5, 2), QSize(0, 0)}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    DrawDotPattern(&image, 0);
    if (!size.isEmpty()) {
      EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0)) << size.width() << "x" << size.height();
    }
  }
  DrawDotPattern(nullptr, 0);
}

}  // namespace
}  // namespace tolvex::style
