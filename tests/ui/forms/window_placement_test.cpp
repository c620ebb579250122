// Windows are placed centred but inside the screen's available area, top and left edges
// first when the window is larger than the area.
#include "ui/forms/window_placement.h"

#include <gtest/gtest.h>

namespace tolvex::forms {
namespace {

TEST(PlaceInside, CentresAndKeepsTheCaptionBandOnTheScreen) {
  struct Case {
    const char* what;
    QRect area;
    QSize size;
    QPoint centre;
    QPoint expected;
  };
  const Case cases[] = {
      {"fits: centred", QRect(0, 0, 1920, 1080), QSize(720, 555), QPoint(960, 540), QPoint(600, 263)},
      {"a panel at the top: below it", QRect(0, 30, 1024, 738), QSize(720, 555), QPoint(512, 399), QPoint(152, 122)},
      // 1920 x 1080 at a scale of 2: 960 x 540 logical pixels, smaller than the dialog.
      {"taller than the area: top edge on the area's", QRect(0, 0, 960, 540), QSize(720, 555), QPoint(480, 270),
       QPoint(120, 0)},
      {"larger both ways: top-left corner on the area's", QRect(10, 20, 600, 400), QSize(720, 555), QPoint(310, 220),
       QPoint(10, 20)},
      {"centred over an owner near the right edge: pulled in", QRect(0, 0, 1280, 800), QSize(500, 200),
       QPoint(1200, 400), QPoint(780, 300)},
      {"over an owner near the top: not above the area", QRect(0, 0, 1280, 800), QSize(500, 200), QPoint(640, 40),
       QPoint(390, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceInside(c.area, c.size, c.centre), c.expected) << c.what;
}

}  // namespace
}  // namespace tolvex::forms
