/*
 * Checks the arithmetic behind a progress bar with tables of inputs and expected results, without
 * creating a widget. A position first becomes a fill edge, from which the plain fill or the
 * marquee block takes its columns. For the segmented bar, percentages are corrected to add up to
 * 100, split into widths and then placed as fills. Label widths then decide which text or hint is
 * shown. Column ranges are half-open: the left column is filled, the right one is not.
 */
#include "ui/controls/progress_bar_geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace tolvex::controls {
namespace {

TEST(ProgressBarGeometry, FillEdgeCoversRangeEdgesAndOutOfRangePositions) {
  constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
  // A position outside the range is held at its ends. With max = min there is nothing to divide
  // by, so only a position above fills the bar. In the last row max - min is 2^64 - 1, which does
  // not fit in int64_t.
  const struct {
    const char* what;
    int width;
    int inset;
    int64_t position, min, max;
    int left, right;  // expected filled columns [left, right)
  } cases[] = {
      {"full bar fills exactly the inside of the frame", 150, 1, 100, 0, 100, 1, 149},
      {"full bar without frame fills every column", 150, 0, 100, 0, 100, 0, 150},
      {"half", 150, 1, 50, 0, 100, 1, 74},
      {"empty", 150, 1, 0, 0, 100, 1, 1},
      {"above the maximum fills the whole bar", 150, 1, 250, 0, 100, 1, 149},
      {"below the minimum stays empty", 150, 1, -40, 0, 100, 1, 1},
      {"far below the minimum stays empty", 150, 0, kMin64, 0, 100, 0, 0},
      {"max = min, position above: full", 150, 1, 6, 5, 5, 1, 149},
      {"max = min, position equal: empty", 150, 1, 5, 5, 5, 1, 1},
      {"max = min, position below: empty", 150, 1, 4, 5, 5, 1, 1},
      {"halves round to even (2.5 -> 2)", 9, 0, 1, 0, 4, 0, 1},
      {"halves round to even (7.5 -> 8)", 9, 0, 3, 0, 4, 0, 7},
      {"the whole 64-bit range does not overflow", 101, 0, 0, kMin64, kMax64, 0, 50},
  };
  for (const auto& c : cases) {
    const TColumns cols = PlainFillColumns(c.inset, FillEdge(c.width, c.inset, c.position, c.min, c.max));
    EXPECT_EQ(cols.left, c.left) << c.what;
    // An empty fill may end left of where it starts; taking the larger value lets it count as
    // empty.
    EXPECT_EQ(std::max(cols.left, cols.right), c.right) << c.what;
  }
  // The marquee block is 20 columns wide and ends where the plain fill would.
  const TColumns block = MarqueeBlockColumns(1, FillEdge(150, 1, 50, 0, 100));
  EXPECT_EQ(block.left, 55);
  EXPECT_EQ(block.right, 74);
  EXPECT_TRUE(MarqueeBlockColumns(1, FillEdge(150, 1, 0, 0, 100)).Empty());
}

TEST(ProgressBarGeometry, PercentageIsExactAndZeroForAnEmptyRange) {
  // The result is cut, not rounded (2 of 3 gives 66), and not held to 0..100. The rows 29 and 57
  // catch floating-point arithmetic, where 0.29 * 100 comes out just below 29. An empty range
  // gives 0 even for a position above it, although the fill is then complete.
  const struct {
    int64_t position, min, max;
    int percent;
  } cases[] = {{0, 0, 100, 0},     {29, 0, 100, 29}, {57, 0, 100, 57}, {1, 0, 3, 33},      {2, 0, 3, 66},
               {250, 0, 100, 250}, {7, 7, 7, 0},     {8, 7, 7, 0},     {-10, 0, 100, -10}, {1500, 1000, 2000, 50}};
  for (const auto& c : cases)
    EXPECT_EQ(ProgressPercent(c.position, c.min, c.max), c.percent) << c.position << " of " << c.min << ".." << c.max;
  EXPECT_EQ(PositionText(42), QStringLiteral("42 %"));
}

TEST(ProgressBarGeometry, WizardStepMarksAndBarHeights) {
  EXPECT_EQ(WizardStepMarks(150), (std::array<int, 3>{20, 75, 130}));
  EXPECT_EQ(WizardStepMarks(151), (std::array<int, 3>{20, 76, 131}));  // 75.5 rounds to 76
  using T = TProgressBarType;
  using P = TProgressBarTextPosition;
  // A normal bar with visible text under it gives up space for the text: 40 - 17 - 2 = 21. The
  // wizard bar takes half the height, 41 / 2 = 20.
  EXPECT_EQ(BarHeight(T::ptNormal, 40, true, P::pbtpUnder, 17, 2), 21);
  EXPECT_EQ(BarHeight(T::ptNormal, 40, true, P::pbtpInside, 17, 2), 40);
  EXPECT_EQ(BarHeight(T::ptNormal, 40, false, P::pbtpUnder, 17, 2), 40);
  EXPECT_EQ(BarHeight(T::ptWizard, 41, true, P::pbtpUnder, 17, 2), 20);
  EXPECT_EQ(BarHeight(T::ptAlert, 40, true, P::pbtpUnder, 17, 2), 40);
}

TEST(ProgressBarGeometry, PercentagesAreCorrectedInOrder) {
  // The first three values are given and the fourth is what remains to 100. Earlier values win: in
  // 60, 70, 10 the second is cut to 40 and nothing is left for the third.
  EXPECT_EQ(NormalisePercentages(25, 25, 25), (TSegmentValues{25, 25, 25, 25}));
  EXPECT_EQ(NormalisePercentages(130, 10, 10), (TSegmentValues{100, 0, 0, 0}));
  EXPECT_EQ(NormalisePercentages(60, 70, 10), (TSegmentValues{60, 40, 0, 0}));
  EXPECT_EQ(NormalisePercentages(30, 30, 70), (TSegmentValues{30, 30, 40, 0}));
}

TEST(ProgressBarGeometry, SegmentsSplitByPercentageAndMakeRoomForLabels) {
  // Wide enough for every label: plain split; the unsure segment gives up the last pixel.
  const TSegmentValues even = SegmentWidths(198, {25, 25, 25, 25}, {30, 30, 30, 30}, false);
  EXPECT_EQ(even, (TSegmentValues{50, 50, 49, 48}));
  // The starts add up the widths: 50, then 50 + 50 = 100, then 100 + 49 = 149. The first fill
  // begins at 1 and the last ends at 199, inside the frame of the 200 columns.
  const auto fills = SegmentFills(200, even);
  EXPECT_EQ(fills[kSegExcluded].left, 1);
  EXPECT_EQ(fills[kSegExcluded].right, 50);
  EXPECT_EQ(fills[kSegAllowed].left, 50);
  EXPECT_EQ(fills[kSegUnsure].left, 100);
  EXPECT_EQ(fills[kSegDenied].left, 149);
  EXPECT_EQ(fills[kSegDenied].right, 199);

  // Narrow segments are widened to their labels, taken from the others; a segment of
  // 0 % stays empty.
  const struct {
    TSegmentValues percents;
    TSegmentValues labels;
  } cases[] = {
      {{2, 90, 4, 4}, {40, 60, 40, 40}},
      {{0, 50, 45, 5}, {40, 50, 50, 45}},
      {{10, 10, 10, 70}, {50, 50, 50, 60}},
  };
  for (const auto& c : cases) {
    const TSegmentValues w = SegmentWidths(398, c.percents, c.labels, false);
    int sum = 0;
    for (int i = 0; i < 4; ++i) {
      sum += w[i];
      // A label counts only for a segment above 0 %: in the second case the first label needs 40
      // columns, yet its segment gets none.
      if (c.percents[i] > 0) {
        EXPECT_GE(w[i], c.labels[i]) << "segment " << i << " of case " << c.percents[0];
      } else {
        EXPECT_EQ(w[i], 0) << "segment " << i << " of case " << c.percents[0];
      }
    }
    EXPECT_LE(std::abs(sum - 398), 1) << "the segments fill the bar, give or take the last pixel";
  }
  // The compact bar only splits by percentage.
  EXPECT_EQ(SegmentWidths(198, {2, 90, 4, 4}, {40, 60, 40, 40}, true), (TSegmentValues{4, 178, 8, 8}));
}

TEST(ProgressBarGeometry, SegmentLabels) {
  EXPECT_EQ(FullSegmentLabel(25, QStringLiteral("Allowed")), QStringLiteral("25% Allowed"));
  // widths of "25% Allowed", "25%", "25"
  const std::array<int, 3> widths{70, 30, 20};
  // A text needs a zone wider than itself: the full label of 70 columns fits at 71 but not at 70,
  // and at 20 not even the bare number is left.
  EXPECT_EQ(CompactSegmentLabel(25, QStringLiteral("Allowed"), widths, 71), QStringLiteral("25% Allowed"));
  EXPECT_EQ(CompactSegmentLabel(25, QStringLiteral("Allowed"), widths, 70), QStringLiteral("25%"));
  EXPECT_EQ(CompactSegmentLabel(25, QStringLiteral("Allowed"), widths, 25), QStringLiteral("25"));
  EXPECT_EQ(CompactSegmentLabel(25, QStringLiteral("Allowed"), widths, 20), QString());
}

TEST(ProgressBarGeometry, HintShowsOnlyForZonesTooNarrowForTheirLabel) {
  // A bar at (500, 300), 100 x 10: zones excluded [501, 502), allowed [502, 552),
  // unsure [552, 592), denied [592, 600].
  const TSegmentValues percents{2, 50, 40, 8};
  const TSegmentValues labels{40, 40, 60, 30};
  // Zone 0 without a hint is the answer both outside the zones and when the pointer is still in
  // the current zone. Zone 2 without a hint means that the pointer entered a zone whose label
  // fits.
  const struct {
    const char* what;
    int mouse_x;
    int current;
    int zone;
    bool show;
    QRect rect;
  } cases[] = {
      {"left of the first zone", 500, 0, 0, false, {}},
      {"narrow excluded zone", 501, 0, 1, true, QRect(QPoint(480, 289), QPoint(523, 298))},
      {"same zone again does nothing", 501, 1, 0, false, {}},
      {"allowed fits its label: hide", 530, 1, 2, false, {}},
      {"unsure too narrow", 552, 2, 3, true, QRect(QPoint(536, 289), QPoint(599, 298))},
      {"denied up to the right edge", 600, 0, 4, true, QRect(QPoint(573, 289), QPoint(606, 298))},
      {"beyond the right edge", 601, 0, 0, false, {}},
  };
  for (const auto& c : cases) {
    const THintDecision d = DecideHint(500, 300, 100, 10, percents, labels, c.mouse_x, c.current);
    EXPECT_EQ(d.zone, c.zone) << c.what;
    EXPECT_EQ(d.show, c.show) << c.what;
    if (c.show) {
      // The hint is 4 columns wider than the label, so 40 gives 480 to 523, and it ends at row
      // 298, above the bar's top at 300. The corner points of a QRect are inclusive.
      EXPECT_EQ(d.rect, c.rect) << c.what;
    }
  }
}

}  // namespace
}  // namespace tolvex::controls
