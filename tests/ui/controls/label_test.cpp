/*
 * Checks that an auto-sized label is exactly as large as its measured text, and that centring
 * paints the text in the middle of a taller label.
 */
#include "ui/controls/label.h"

#include "ui/controls/control_test_util.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

namespace tolvex::controls {
namespace {

TEST(LabelTest, AutoSizeFitsTheTextAndLayoutCentresIt) {
  TLabel label;
  label.setFont(test::Tahoma(13));
  label.SetCaption("Sending report...");
  const QFontMetrics fm(label.font());
  EXPECT_EQ(label.size(), QSize(fm.horizontalAdvance("Sending report..."), fm.height()));
  label.SetAutoSize(false);
  label.resize(200, 39);
  label.SetLayout(TTextLayout::tlCenter);
  label.SetFontColor(0);
  const QImage face = label.Render();
  const int mid = 39 / 2;
  // With mid at 19, black must appear in rows 15 to 22 and not above the text line, which rules
  // out top alignment.
  EXPECT_TRUE(test::HasPixel(face, QRect(0, mid - 4, 200, 8), 0xFF000000u));
  EXPECT_FALSE(test::HasPixel(face, QRect(0, 0, 200, mid - fm.height() / 2 - 1), 0xFF000000u));
}

}  // namespace
}  // namespace tolvex::controls
