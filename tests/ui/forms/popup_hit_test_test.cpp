/*
 * Checks the function that decides which part of a popup window a screen point belongs to. Each
 * table row gives a frame, a point, the window's state and the answer known so far, and all rows
 * run with a caption band of 16 rows. No window is created, so the pixel limits can be tested
 * exactly.
 */
#include "ui/forms/popup_hit_test.h"

#include <gtest/gtest.h>

namespace tolvex::forms {
namespace {

TEST(PopupHitTestTest, AnswersFollowTheCaptionBandAndTheResizeEdges) {
  struct Case {
    const char* what;
    QRect frame;
    QPoint point;
    bool sizeable;
    bool maximised;
    // The answer found before the popup's own rules. HTCLIENT may be refined into caption or
    // border, while HTNOWHERE in the last row comes back unchanged.
    int base;
    int expected;
  };
  const QRect f(100, 50, 400, 300);       // right edge 499, bottom row 349
  // The bottom row is -700 + 300 - 1 = -401, and -699 is the second row from the top.
  const QRect neg(-900, -700, 400, 300);  // a monitor left of and above the primary one
  // The band ends at row 50 + 16 - 1 = 65, and its two outermost rows and columns stay client. The
  // resize edges are two pixels thick, and the corner covers columns 490 to 499 and rows 340 to
  // 349. On the right edge, resizing goes before the caption, as the point (499, 60) shows.
  const Case cases[] = {
      {"caption band", f, {200, 60}, false, false, HTCLIENT, HTCAPTION},
      {"outermost row stays client", f, {200, 51}, false, false, HTCLIENT, HTCLIENT},
      {"top row stays client", f, {200, 50}, false, false, HTCLIENT, HTCLIENT},
      {"outermost column stays client", f, {101, 60}, false, false, HTCLIENT, HTCLIENT},
      {"second column is caption", f, {102, 60}, false, false, HTCLIENT, HTCAPTION},
      {"last caption row", f, {200, 65}, false, false, HTCLIENT, HTCAPTION},
      {"below the caption band", f, {200, 66}, false, false, HTCLIENT, HTCLIENT},
      {"negative coordinates caption", neg, {-800, -690}, false, false, HTCLIENT, HTCAPTION},
      {"negative coordinates outermost row", neg, {-800, -699}, false, false, HTCLIENT, HTCLIENT},
      {"negative bottom edge", neg, {-800, -401}, true, false, HTCLIENT, HTBOTTOM},
      {"bottom edge not sizeable", f, {200, 349}, false, false, HTCLIENT, HTCLIENT},
      {"bottom edge 2 rows", f, {200, 348}, true, false, HTCLIENT, HTBOTTOM},
      {"third row from bottom", f, {200, 347}, true, false, HTCLIENT, HTCLIENT},
      {"right edge 2 columns", f, {498, 200}, true, false, HTCLIENT, HTRIGHT},
      {"third column from right", f, {497, 200}, true, false, HTCLIENT, HTCLIENT},
      {"right wins over bottom outside the corner", f, {499, 349}, true, false, HTCLIENT, HTBOTTOMRIGHT},
      {"corner 10x10 inner pixel", f, {490, 340}, true, false, HTCLIENT, HTBOTTOMRIGHT},
      {"just outside the corner", f, {489, 340}, true, false, HTCLIENT, HTCLIENT},
      {"right edge in caption band", f, {499, 60}, true, false, HTCLIENT, HTRIGHT},
      {"maximised never resizes", f, {499, 349}, true, true, HTCLIENT, HTCLIENT},
      {"maximised caption still drags", f, {200, 60}, true, true, HTCLIENT, HTCAPTION},
      {"other answers are kept", f, {200, 60}, true, false, HTNOWHERE, HTNOWHERE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PopupHitTest(c.point, c.frame, 16, c.sizeable, c.maximised, c.base), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace tolvex::forms
