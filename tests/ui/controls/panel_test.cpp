#include "ui/controls/panel.h"

#include "ui/controls/control_test_util.h"
#include "ui/controls/label.h"

#include <gtest/gtest.h>

namespace tolvex::controls {
namespace {

TEST(PanelTest, AutoSizedPanelFollowsItsTopAndBottomChildren) {
  TPanel panel;
  panel.resize(400, 10);
  panel.SetAutoSize(true);
  panel.AlignLayout()->setContentsMargins(0, 2, 0, 3);
  auto* top = new QWidget;
  top->resize(10, 30);
  auto* bottom = new QWidget;
  bottom->resize(10, 20);
  auto* client = new QWidget;
  client->resize(10, 500);  // the client child does not count
  panel.AddAligned(top, TAlign::alTop, QMargins(0, 4, 0, 1));
  panel.AddAligned(bottom, TAlign::alBottom);
  panel.AddAligned(client, TAlign::alClient);
  EXPECT_EQ(panel.height(), 2 + 4 + 30 + 1 + 20 + 3);
  bottom->hide();
  panel.Loaded();
  EXPECT_EQ(panel.height(), 2 + 4 + 30 + 1 + 3);
  EXPECT_EQ(test::Opaque(panel.Render().pixel(5, 5)), 0xFFFFFFFFu);
}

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
  EXPECT_TRUE(test::HasPixel(face, QRect(0, mid - 4, 200, 8), 0xFF000000u));
  EXPECT_FALSE(test::HasPixel(face, QRect(0, 0, 200, mid - fm.height() / 2 - 1), 0xFF000000u));
}

}  // namespace
}  // namespace tolvex::controls
