// The progress bar's arithmetic, apart from any painting: the percentage, the fill edge,
// the step marks, the alert bar's segment widths and the segment pop-up decision. All
// functions are pure; text widths come in as arguments.
#pragma once

#include <QRect>
#include <QString>

#include <array>
#include <cstdint>

namespace tolvex::controls {

enum class TProgressBarType { ptNormal, ptWizard, ptAlert, ptTavikAlert, ptMarquee, ptMarqueeAuto };
enum class TProgressBarTextPosition { pbtpInside, pbtpUnder };

// Rounds halves to the even neighbour, as the bar's layouts do everywhere.
int RoundHalfEven(double value);

// The whole-number percentage of the position in the range, truncated towards zero and
// computed exactly (29 of 100 is 29); 0 when max = min; below 0 or above 100 for positions
// outside the range, clamped to the int range far outside it.
int ProgressPercent(int64_t position, int64_t min, int64_t max);

// The position text: the percentage, a blank and a percent sign ("42 %").
QString PositionText(int percent);

// The bar's height without the text under it.
int BarHeight(TProgressBarType type, int height, bool show_position, TProgressBarTextPosition text_position,
              int text_height, int text_spacing);

// The right edge b of the fill (the fill's columns run up to, not including, b - 1) for a
// bar of `width` whose frame inset is `inset` (1 with border, 0 without). Positions above
// the maximum give the full edge, positions below the minimum 0 (an empty fill).
int FillEdge(int width, int inset, int64_t position, int64_t min, int64_t max);

// The filled columns [left, right) of the plain and wizard bars and of the 20-pixel
// marquee block. Empty (right <= left) for positions at or below the minimum.
struct TColumns {
  int left = 0;
  int right = 0;
  bool Empty() const { return right <= left; }
};
TColumns PlainFillColumns(int inset, int fill_edge);
TColumns MarqueeBlockColumns(int inset, int fill_edge);

// The x of the wizard's three step marks: 20, the middle and 20 from the right.
std::array<int, 3> WizardStepMarks(int width);

// Segment order of the alert bars: excluded, allowed, unsure, denied.
enum TSegment { kSegExcluded = 0, kSegAllowed = 1, kSegUnsure = 2, kSegDenied = 3 };
using TSegmentValues = std::array<int, 4>;

// The percentages after the setters' corrections: excluded at most 100, the running sums
// at most 100; denied is the remainder.
TSegmentValues NormalisePercentages(int excluded, int allowed, int unsure);

// The widths of the four segments in a bar of inner width n (Width - 2). The plain
// alert bar widens segments too narrow for their labels and shrinks the others; the
// compact one only splits by percentage.
TSegmentValues SegmentWidths(int n, const TSegmentValues& percents, const TSegmentValues& label_widths, bool compact);

// The columns [left, right) each segment is filled over in a bar of `width`.
std::array<TColumns, 4> SegmentFills(int width, const TSegmentValues& widths);

// The full label of a segment ("25% Allowed"), its short forms ("25%", "25"), and the
// label the compact bar draws: the first whose width is smaller than the segment's, or
// empty. `widths` are the label widths of full, short and bare in that order.
QString FullSegmentLabel(int percent, const QString& text);
QString CompactSegmentLabel(int percent, const QString& text, const std::array<int, 3>& widths, int segment_width);

// What hovering the compact alert bar does. `mouse_x` and `bar_left` / `bar_top` are
// screen coordinates; `label_widths` are the full labels' widths.
struct THintDecision {
  int zone = 0;       // 1 excluded .. 4 denied, 0 when no new zone was entered
  bool show = false;  // show the pop-up (else hide it, when a zone was entered)
  QRect rect;         // the pop-up's screen rectangle when shown
};
THintDecision DecideHint(int bar_left, int bar_top, int width, int height, const TSegmentValues& percents,
                         const TSegmentValues& label_widths, int mouse_x, int current_hint);

}  // namespace tolvex::controls
