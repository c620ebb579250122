/*
 * Checks how the layout hands out its space: widgets at the edges each cut a strip, with their
 * margins, off the remaining rectangle, and the client widget fills what is left. The first test
 * drives the whole layout, the second the AlignRect step by itself.
 */
#include "ui/controls/align_layout.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace tolvex::controls {
namespace {

TEST(AlignLayoutTest, EdgesTakeTheirSpaceInOrderAndClientGetsTheRest) {
  QWidget parent;
  auto* layout = new TAlignLayout(&parent);
  layout->setContentsMargins(1, 1, 1, 1);  // the 1-pixel frame of the popup windows
  auto make = [&](QSize size) {
    auto* w = new QWidget;
    w->resize(size);
    return w;
  };
  QWidget* client = make({10, 10});
  QWidget* top = make({10, 30});
  QWidget* bottom = make({10, 40});
  QWidget* left = make({50, 10});
  QWidget* right = make({60, 10});
  QWidget* hidden = make({10, 25});
  QWidget* top2 = make({10, 20});
  layout->AddWidget(client, TAlign::alClient, QMargins(5, 5, 5, 5));  // added first, placed last
  layout->AddWidget(top, TAlign::alTop);
  layout->AddWidget(bottom, TAlign::alBottom, QMargins(8, 0, 8, 10));
  layout->AddWidget(left, TAlign::alLeft, QMargins(0, 2, 3, 0));
  layout->AddWidget(right, TAlign::alRight);
  layout->AddWidget(hidden, TAlign::alTop);
  hidden->hide();
  layout->AddWidget(top2, TAlign::alTop, QMargins(4, 6, 0, 0));
  parent.resize(402, 302);
  // Inside the 1-pixel margins the space is 400 by 300. The tops use 30 and then 6 + 20, so the
  // middle starts at y 57, also for left, though it was added before top2. The hidden top takes
  // nothing.
  layout->setGeometry(QRect(0, 0, 402, 302));

  EXPECT_EQ(top->geometry(), QRect(1, 1, 400, 30));
  EXPECT_EQ(top2->geometry(), QRect(5, 37, 396, 20));               // below the first, own margins
  EXPECT_EQ(bottom->geometry(), QRect(9, 301 - 10 - 40, 384, 40));  // above its bottom margin
  EXPECT_EQ(left->geometry(), QRect(1, 57 + 2, 50, 251 - 57 - 2));
  EXPECT_EQ(right->geometry(), QRect(401 - 60, 57, 60, 251 - 57));
  EXPECT_EQ(client->geometry(), QRect(54 + 5, 57 + 5, (341 - 54) - 10, (251 - 57) - 10));
}

TEST(AlignLayoutTest, SpaceNeverGoesNegative) {
  QRect space(0, 0, 20, 10);
  EXPECT_EQ(AlignRect(&space, TAlign::alTop, {20, 30}, {}), QRect(0, 0, 20, 30));
  EXPECT_EQ(space.height(), 0);
  // The height left is 0, so 2-pixel margins must give 0 and not -4, while the width is 20 - 4 =
  // 16.
  EXPECT_EQ(AlignRect(&space, TAlign::alClient, {5, 5}, QMargins(2, 2, 2, 2)).size(), QSize(16, 0));
}

}  // namespace
}  // namespace tolvex::controls
