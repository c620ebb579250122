/*
 * Checks how a panel computes its own height from aligned children, and how its layout moves or
 * stretches anchored children when the size changes.
 */
#include "ui/controls/panel.h"

#include "ui/controls/control_test_util.h"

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
  // 2 and 3 are the layout's margins, 4 and 1 those given for the top child; the sum is 60.
  EXPECT_EQ(panel.height(), 2 + 4 + 30 + 1 + 20 + 3);
  // Hiding the child takes its 20 rows out, so 40 remain; Loaded() is called to have the height
  // computed again.
  bottom->hide();
  panel.Loaded();
  EXPECT_EQ(panel.height(), 2 + 4 + 30 + 1 + 3);
  EXPECT_EQ(test::Opaque(panel.Render().pixel(5, 5)), 0xFFFFFFFFu);
}

TEST(PanelTest, AnchoredChildrenKeepTheirDistanceToTheAnchoredEdges) {
  TPanel panel;
  panel.resize(400, 104);
  auto* right_bottom = new QWidget;
  right_bottom->setGeometry(215, 34, 150, 34);  // 35 from the right, 36 from the bottom
  auto* stretched = new QWidget;
  stretched->setGeometry(10, 5, 380, 20);
  auto* plain = new QWidget;
  plain->setGeometry(10, 70, 50, 20);
  // The distances come from the sizes at the moment of adding, 400 - 215 - 150 = 35 from the
  // right, so panel and child need their geometry first.
  panel.AddAnchored(right_bottom, Qt::RightEdge | Qt::BottomEdge);
  panel.AddAnchored(stretched, Qt::LeftEdge | Qt::RightEdge);
  panel.AddAnchored(plain, Qt::LeftEdge | Qt::TopEdge);
  panel.AlignLayout()->setGeometry(QRect(0, 0, 500, 124));
  EXPECT_EQ(right_bottom->geometry(), QRect(500 - 35 - 150, 124 - 36 - 34, 150, 34));
  EXPECT_EQ(stretched->geometry(), QRect(10, 5, 480, 20));
  EXPECT_EQ(plain->geometry(), QRect(10, 70, 50, 20));
}

}  // namespace
}  // namespace tolvex::controls
