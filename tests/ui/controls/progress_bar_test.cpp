/*
 * Renders a progress bar into images and compares single pixels with exact colours, so the
 * expected columns follow from the bar's size, range and position. FilledColumns turns one image
 * row into a list of accent columns, and Px reads one pixel for the other colour checks. The
 * colour, shape and layout tests need no window: they set properties, call Render and read pixels.
 * The pop-up and animation tests show a window, because they depend on mouse events, screen
 * positions or a running event loop. Text reports are collected through the change handler and
 * compared with the accessible name.
 */
#include "ui/controls/progress_bar.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <vector>

namespace tolvex::controls {
namespace {

const QRgb kAccent = qRgb(0x03, 0x85, 0xC6);
const QRgb kWhite = qRgb(255, 255, 255);

// Forces alpha to opaque, so a comparison with a qRgb value, whose alpha is 255, depends on the
// colour alone.
QRgb Px(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

// The columns of row y whose pixel is the fill colour.
std::vector<int> FilledColumns(const QImage& image, int y) {
  // Filled in ascending order, so front() and back() are the two edges of the fill.
  std::vector<int> cols;
  for (int x = 0; x < image.width(); ++x)
    if (Px(image, x, y) == kAccent) cols.push_back(x);
  return cols;
}

TEST(ProgressBar, PlainFillEdgeInEveryRangeCase) {
  const struct {
    const char* what;
    bool border;
    qint64 min, max, position;
    // Both ends are inclusive: position 50 of 100 on 150 columns fills 75 of them, 0 to 74.
    int first, last;  // filled columns on the middle row; first > last for none
  } cases[] = {
      {"full bar fills exactly the inside of the frame", true, 0, 100, 100, 0, 149},  // frame included
      {"full bar without frame", false, 0, 100, 100, 0, 149},
      {"half", false, 0, 100, 50, 0, 74},
      {"position above the maximum", false, 0, 100, 1000, 0, 149},
      {"position below the minimum", false, 0, 100, -30, 1, 0},
      {"max = min, position above", false, 5, 5, 6, 0, 149},
      {"max = min, position equal", false, 5, 5, 5, 1, 0},
  };
  for (const auto& c : cases) {
    // A new bar for each case keeps the range of one case from affecting the next.
    TKvProgressBar bar;
    bar.resize(150, 10);
    bar.SetShowBorder(c.border);
    bar.SetMin(c.min);
    bar.SetMax(c.max);
    bar.SetPosition(c.position);
    const QImage image = bar.Render();
    // Row 5 runs through the middle of the 10 rows. With a frame, columns 0 and 149 are frame
    // pixels in the accent colour, so a full bar still counts from 0 to 149.
    const std::vector<int> cols = FilledColumns(image, 5);
    if (c.first > c.last) {
      EXPECT_TRUE(cols.empty()) << c.what;
      continue;
    }
    ASSERT_FALSE(cols.empty()) << c.what;
    EXPECT_EQ(cols.front(), c.first) << c.what;
    EXPECT_EQ(cols.back(), c.last) << c.what;
    // The two edges alone would also match a fill with a hole in it; the count does not.
    EXPECT_EQ(static_cast<int>(cols.size()), c.last - c.first + 1) << c.what << ": a gap in the fill";
  }
  // With a frame the full fill leaves no white inside: every pixel is the accent.
  TKvProgressBar bar;
  bar.resize(150, 10);
  bar.SetPosition(100);
  const QImage full = bar.Render();
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 150; ++x) ASSERT_EQ(Px(full, x, y), kAccent) << x << "," << y;
  bar.SetPosition(0);
  // At position 0 only the frame is left. Columns 0 and 149 have the accent and their neighbours 1
  // and 148 are white, so the frame is one pixel thick.
  const QImage empty = bar.Render();
  EXPECT_EQ(Px(empty, 0, 5), kAccent);
  EXPECT_EQ(Px(empty, 1, 5), kWhite);
  EXPECT_EQ(Px(empty, 148, 1), kWhite);
  EXPECT_EQ(Px(empty, 149, 5), kAccent);
}

TEST(ProgressBar, SmoothEdgeSoftensTheLastColumns) {
  TKvProgressBar bar;
  bar.resize(150, 10);
  bar.SetShowBorder(false);
  bar.SetPosition(50);  // fill columns 0 .. 74
  bar.SetSmoothProgressEdge(true);
  const QImage image = bar.Render();
  EXPECT_EQ(Px(image, 73, 5), kAccent);
  // The blend straddles the sharp edge: 74 is the last filled column and 75 the first empty one,
  // while 73 and 76 keep their pure colours. Red measures the fade well, as it is 3 in the accent
  // and 255 in white.
  const QRgb mid = Px(image, 74, 5);
  const QRgb outer = Px(image, 75, 5);
  EXPECT_NE(mid, kAccent);
  EXPECT_GT(qRed(outer), qRed(mid)) << "the edge fades towards the background";
  EXPECT_LT(qRed(outer), 255);
  EXPECT_EQ(Px(image, 76, 5), kWhite);
}

TEST(ProgressBar, WizardStepMarksAndPositionTextUnderTheBar) {
  TKvProgressBar bar;
  bar.resize(150, 20);
  bar.SetProgressBarType(TProgressBarType::ptWizard);
  bar.SetColorBorder(style::RgbToWindows(0xFF0000));
  const QImage image = bar.Render();
  const QRgb red = qRgb(255, 0, 0);
  // The marks stand 20 pixels from either end and in the middle of 150. A quarter of the height 20
  // is 5, so row 4 is still free and the mark runs from row 5 to the last row, 19.
  for (int x : {20, 75, 130}) {
    EXPECT_NE(Px(image, x, 4), red) << x << ": marks start at a quarter of the height";
    EXPECT_EQ(Px(image, x, 5), red) << x;
    EXPECT_EQ(Px(image, x, 19), red) << x;
  }
  EXPECT_EQ(Px(image, 0, 9), kAccent) << "the wizard bar is half as high";
  EXPECT_EQ(Px(image, 0, 10), kWhite);

  // The position text takes its height and the spacing from the plain bar.
  TKvProgressBar text_bar;
  text_bar.resize(150, 40);
  text_bar.SetShowPosition(true);
  text_bar.SetPosition(42);
  const QImage with_text = text_bar.Render();
  // Counts the accent rows down column 0. The height is tested first, so no pixel outside the
  // image is read.
  int bar_bottom = 0;
  while (bar_bottom < 40 && Px(with_text, 0, bar_bottom) == kAccent) ++bar_bottom;
  EXPECT_GT(bar_bottom, 5);
  // 40 - 2 - 10 is 28: two rows of spacing and at least ten for the text.
  EXPECT_LT(bar_bottom, 40 - 2 - 10) << "room for the text under the bar";
  int ink = 0;
  // Starts below the two rows of spacing. Each pixel that is not white adds one, so softened glyph
  // edges count as ink too.
  for (int y = bar_bottom + 2; y < 40; ++y)
    for (int x = 0; x < 150; ++x) ink += Px(with_text, x, y) != kWhite;
  EXPECT_GT(ink, 20) << "\"42 %\" drawn under the bar";
}

TEST(ProgressBar, AlertBarSegmentsPercentagesAndDisabledLook) {
  const QRgb excluded = qRgb(0x54, 0xB6, 0x59), allowed = qRgb(0x87, 0xB7, 0x1E);
  const QRgb unsure = qRgb(0xFF, 0xC0, 0x00), denied = qRgb(0xFF, 0xAD, 0xAD);
  TKvProgressBar bar;
  // One column on each side leaves 400 inside, so one percent is four columns.
  bar.resize(402, 40);
  bar.SetProgressBarType(TProgressBarType::ptAlert);
  bar.SetFontColor(0);
  // Wide, even segments: each a quarter of the inner 400 columns.
  QImage image = bar.Render();
  const int row = 38;  // below the labels
  EXPECT_EQ(Px(image, 1, row), excluded);
  EXPECT_EQ(Px(image, 99, row), excluded);
  EXPECT_EQ(Px(image, 100, row), allowed);
  EXPECT_EQ(Px(image, 199, row), allowed);
  EXPECT_EQ(Px(image, 200, row), unsure);
  EXPECT_EQ(Px(image, 400, row), denied);
  EXPECT_NE(Px(image, 401, row), denied) << "the last column stays the background";
  EXPECT_NE(Px(image, 50, 0), excluded) << "the top row is not filled";

  // Out-of-range percentages are corrected in the properties when drawn.
  bar.SetProcExcluded(60);
  // 60 and 70 exceed 100 together: allowed is cut to the remaining 40, and unsure finds nothing
  // left and becomes 0. The getters are read after Render because drawing writes the corrected
  // values back.
  bar.SetProcAllowed(70);
  bar.SetProcUnsure(10);
  image = bar.Render();
  EXPECT_EQ(bar.ProcExcluded(), 60);
  EXPECT_EQ(bar.ProcAllowed(), 40);
  EXPECT_EQ(bar.ProcUnsure(), 0);
  // 60% of 400 is 240 columns, so 100 lies in the excluded part and 300 in the allowed part, which
  // now reaches the right end.
  EXPECT_EQ(Px(image, 100, row), excluded);
  EXPECT_EQ(Px(image, 300, row), allowed);
  EXPECT_NE(Px(image, 399, row), unsure);

  // A narrow segment is widened for its label in the plain alert bar only.
  bar.SetProcExcluded(2);
  bar.SetProcAllowed(88);
  bar.SetProcUnsure(5);
  image = bar.Render();
  int excluded_cols = 0;
  for (int x = 0; x < 402; ++x) excluded_cols += Px(image, x, row) == excluded;
  // 2% of 400 is only 8 columns, so more than 30 proves the widening.
  EXPECT_GT(excluded_cols, 30) << "room for \"2% Excluded\"";
  bar.SetProgressBarType(TProgressBarType::ptTavikAlert);
  image = bar.Render();
  excluded_cols = 0;
  for (int x = 0; x < 402; ++x) excluded_cols += Px(image, x, row) == excluded;
  EXPECT_LE(excluded_cols, 8) << "the compact bar splits by percentage only";

  // Disabled, an alert bar is a plain bar.
  bar.SetProgressBarType(TProgressBarType::ptAlert);
  bar.SetEnabled(false);
  bar.SetPosition(50);
  image = bar.Render();
  // Position 50 puts the edge near the middle of 402 columns: 100 is filled and 300 is empty.
  EXPECT_EQ(Px(image, 100, row), kAccent);
  EXPECT_EQ(Px(image, 300, row), kWhite);
}

TEST(ProgressBar, TextChangeFiresOncePerWholePercent) {
  TKvProgressBar bar;
  std::vector<QString> texts;
  bar.SetOnTextChange([&](TKvProgressBar* sender, const QString& text) {
    EXPECT_EQ(sender, &bar);
    texts.push_back(text);
  });
  bar.SetMax(1000);
  bar.Loaded();
  for (int p = 1; p <= 25; ++p) bar.SetPosition(p);
  // One percent is 10 steps of 1000, so 25 steps bring two changes after the initial "0 %", and
  // 2.5 percent still reads "2 %".
  EXPECT_EQ(texts, (std::vector<QString>{"0 %", "1 %", "2 %"}));
  bar.SetMin(0);  // unchanged: no report
  // The position stays at 25, so lowering the maximum to 25 makes it 100 percent: a range change
  // reports as well.
  bar.SetMax(25);
  EXPECT_EQ(texts.back(), QStringLiteral("100 %"));
  // Qt keeps this interface in its own cache, so the test must not delete it.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&bar);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::ProgressBar);
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("100 %"));
}

TEST(ProgressBar, CompactAlertShowsThePopUpForNarrowSegments) {
  QWidget window;
  window.setGeometry(200, 200, 300, 100);
  TKvProgressBar bar(&window);
  bar.setGeometry(50, 50, 200, 12);
  bar.SetProgressBarType(TProgressBarType::ptTavikAlert);
  bar.SetProcExcluded(2);  // 4 pixels: too narrow for "2% Excluded"
  bar.SetProcAllowed(90);
  bar.SetProcUnsure(4);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  TKvHint* hint = bar.HintWnd();
  QTest::mouseMove(&bar, QPoint(2, 6));
  // Segments count from 1 here: 1 is excluded, 2 is allowed, and 0 means that the pointer is over
  // none.
  EXPECT_EQ(bar.CurHint(), 1);
  ASSERT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->Caption(), QStringLiteral("2% Excluded"));
  EXPECT_EQ(hint->Status(), 1);
  const QPoint origin = bar.mapToGlobal(QPoint(0, 0));
  // QRect::bottom() is the last row inside the rectangle, so one free row remains between pop-up
  // and bar.
  EXPECT_EQ(hint->geometry().bottom(), origin.y() - 2) << "directly above the bar";
  EXPECT_EQ(hint->geometry().height(), bar.height());
  EXPECT_TRUE(hint->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_NE(QApplication::activeWindow(), hint);
  const QImage picture = hint->Render();
  EXPECT_EQ(Px(picture, 1, 1), qRgb(0x54, 0xB6, 0x59));

  QTest::mouseMove(&bar, QPoint(100, 6));  // the wide allowed segment shows its own label
  // The current segment is tracked even where no pop-up is needed.
  EXPECT_EQ(bar.CurHint(), 2);
  EXPECT_FALSE(hint->isVisible());

  QTest::mouseMove(&bar, QPoint(2, 6));
  EXPECT_TRUE(hint->isVisible());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&bar, &leave);
  EXPECT_FALSE(hint->isVisible());
  EXPECT_EQ(bar.CurHint(), 0);
}

TEST(ProgressBar, MarqueeTimerRunsOnlyWhileTheTypeIsMarqueeAuto) {
  QWidget window;
  TKvProgressBar bar(&window);
  bar.resize(150, 10);
  window.show();
  bar.SetProgressBarType(TProgressBarType::ptMarqueeAuto);
  ASSERT_TRUE(bar.IsAnimating());
  bar.SetProgressBarType(TProgressBarType::ptMarqueeAuto);  // same type: nothing happens
  EXPECT_TRUE(bar.IsAnimating());

  // The phase moves and the bar repaints on this thread.
  const QImage first = bar.Render();
  bool moved = false;
  // The limit of 500 rounds of 15 ms gives a slow machine time and still ends the test if nothing
  // moves. qWait runs the event loop, without which no timer would fire.
  for (int round = 0; round < 500 && !moved; ++round) {
    QTest::qWait(15);
    moved = bar.Render() != first;
  }
  EXPECT_TRUE(moved) << "the stripes move";

  bar.SetProgressBarType(TProgressBarType::ptNormal);
  EXPECT_FALSE(bar.IsAnimating());

  bar.SetProgressBarType(TProgressBarType::ptMarqueeAuto);
  EXPECT_TRUE(bar.IsAnimating());
  // Read straight after the restart, with no event loop run in between, so the phase is still the
  // starting one.
  EXPECT_EQ(bar.MarqueePhase(), 0);
}

TEST(ProgressBar, StripesLeanAndRepeatEveryTwentyPixels) {
  TKvProgressBar bar;
  bar.resize(100, 12);
  bar.SetShowBorder(false);
  bar.SetProgressBarType(TProgressBarType::ptMarqueeAuto);
  bar.SetProgressBarType(TProgressBarType::ptNormal);  // stop the thread, keep phase 0
  bar.SetProgressBarType(TProgressBarType::ptMarqueeAuto);
  const QImage image = bar.Render();
  bar.SetProgressBarType(TProgressBarType::ptNormal);
  // Stops at column 79, whose partner 99 is the last one in the image.
  for (int x = 0; x + 20 < 100; ++x) EXPECT_EQ(Px(image, x, 3), Px(image, x + 20, 3)) << "period 20 at " << x;
  // Leaning right: a row further down is the row above moved right.
  for (int x = 1; x + 1 < 100; ++x) EXPECT_EQ(Px(image, x, 4), Px(image, x - 1, 3)) << x;
  EXPECT_EQ(bar.Percent(), 0);
}

}  // namespace
}  // namespace tolvex::controls
