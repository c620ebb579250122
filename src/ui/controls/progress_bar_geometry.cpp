/*
 * Computes the pixel numbers and label strings a progress bar needs, without painting or keeping
 * state between calls. A position and range go through FillEdge to a right edge, which
 * PlainFillColumns or MarqueeBlockColumns turns into half-open column ranges. For the alert bars,
 * NormalisePercentages makes four percentages that add up to 100, SegmentWidths turns them into
 * pixel widths and SegmentFills into columns. DecideHint splits the full bar width by percentage
 * on its own and does not use the widths from SegmentWidths.
 */
#include "ui/controls/progress_bar_geometry.h"

#include "ui/controls/style/win_rect.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolvex::controls {

int RoundHalfEven(double value) {
  const double r = std::nearbyint(value);  // the default rounding mode rounds halves to even
  // Converting a double outside the int range to int is undefined, so both ends are cut off before
  // the cast. Halves go to the even side: 2.5 gives 2 and 3.5 gives 4.
  if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

namespace {

int ClampToInt(long double value) {
  if (value >= static_cast<long double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (value <= static_cast<long double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace

int ProgressPercent(int64_t position, int64_t min, int64_t max) {
  if (max == min) return 0;
  // Exact integer arithmetic: the floating-point form truncates 29 of 100 to 28.
  const __int128 done = static_cast<__int128>(position) - min;
  // 128 bits are needed because the difference of two int64_t values can exceed 64 bits, and so
  // can the product with 100 below.
  const __int128 span = static_cast<__int128>(max) - min;
  // Multiplying before dividing keeps the fraction until the end: 3 of 200 is 300 / 200 = 1, and
  // -3 of 200 gives -1, not -2.
  const __int128 percent = done * 100 / span;  // truncates towards zero
  if (percent > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (percent < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(percent);
}

QString PositionText(int percent) { return QStringLiteral("%1 %").arg(percent); }

int BarHeight(TProgressBarType type, int height, bool show_position, TProgressBarTextPosition text_position,
              int text_height, int text_spacing) {
  // Only the normal type gives up room for text under the bar; the wizard bar takes half the
  // height with or without text, so 21 gives 10.
  if (show_position && text_position == TProgressBarTextPosition::pbtpUnder && type == TProgressBarType::ptNormal)
    return height - text_height - text_spacing;
  if (type == TProgressBarType::ptWizard) return height / 2;
  return height;
}

int FillEdge(int width, int inset, int64_t position, int64_t min, int64_t max) {
  // One more than the last filled column's end, because PlainFillColumns takes 1 off again. Width
  // 100 with inset 1 gives 100 and the columns [1, 99), which leaves column 99 to the frame; inset
  // 0 gives 101 and [0, 100).
  const int full = width + 1 - inset;
  if (max == min) return position > min ? full : 0;
  // Both operands are converted before the subtraction, since the int64_t difference could
  // overflow.
  const long double span = static_cast<long double>(max) - static_cast<long double>(min);
  const long double done = static_cast<long double>(position) - static_cast<long double>(min);
  const long double edge = std::nearbyint(static_cast<long double>(full) / span * done);
  if (edge > full || position > max) return full;
  return std::max(0, ClampToInt(edge));  // below the minimum: an empty fill
}

// The right side never falls below the inset, so an edge of 0 gives [1, 1) with a border, which is
// empty rather than reversed.
TColumns PlainFillColumns(int inset, int fill_edge) { return {inset, std::max(inset, fill_edge - 1)}; }

TColumns MarqueeBlockColumns(int inset, int fill_edge) {
  // An edge of 50 gives the columns [30, 49). Near the start the inset cuts the block off on the
  // left, so it appears to slide in.
  const int left = std::max(inset, fill_edge - 20);
  return {left, std::max(left, fill_edge - 1)};
}

std::array<int, 3> WizardStepMarks(int width) { return {20, RoundHalfEven(width / 2.0), width - 20}; }

TSegmentValues NormalisePercentages(int excluded, int allowed, int unsure) {
  // Earlier segments take precedence and later ones are cut to what is left: 50, 70, 10 becomes
  // 50, 50, 0 with 0 denied. The order of these three lines matters, as each relies on the sums
  // already corrected above it.
  if (excluded > 100) excluded = 100;
  if (excluded + allowed > 100) allowed = 100 - excluded;
  if (excluded + allowed + unsure > 100) unsure = 100 - excluded - allowed;
  return {excluded, allowed, unsure, 100 - excluded - allowed - unsure};
}

namespace {

int Sum(const TSegmentValues& w) { return w[0] + w[1] + w[2] + w[3]; }

// Segments other than `skip` whose percentage is above 0 get at least their label width.
void RaiseToLabels(TSegmentValues& w, const TSegmentValues& percents, const TSegmentValues& labels, int skip) {
  for (int i = 0; i < 4; ++i) {
    if (i != skip && percents[i] > 0 && w[i] < labels[i]) w[i] = labels[i];
  }
}

// Every segment whose percentage is above 0 loses k, but not below its label width; the
// unsure segment loses `unsure_extra` more when it is reduced.
void Reduce(TSegmentValues& w, const TSegmentValues& percents, const TSegmentValues& labels, int k,
            int unsure_extra = 0) {
  // Segments at 0 percent are skipped and keep their width. A negative k, which occurs when the
  // widths add up to less than the bar, widens the segments instead.
  for (int i = 0; i < 4; ++i) {
    if (percents[i] <= 0) continue;
    if (w[i] - k < labels[i])
      w[i] = labels[i];
    else
      w[i] -= k + (i == kSegUnsure ? unsure_extra : 0);
  }
}

}  // namespace

TSegmentValues SegmentWidths(int n, const TSegmentValues& percents, const TSegmentValues& labels, bool compact) {
  TSegmentValues w{};
  w[kSegExcluded] = RoundHalfEven(n * percents[kSegExcluded] / 100.0);
  w[kSegAllowed] = RoundHalfEven(n * percents[kSegAllowed] / 100.0);
  w[kSegUnsure] = RoundHalfEven(n * percents[kSegUnsure] / 100.0);
  // Denied takes the remainder, so the rounding errors of the other three end up here and the sum
  // is exactly n.
  w[kSegDenied] = n - w[kSegAllowed] - w[kSegUnsure] - w[kSegExcluded];
  if (compact) return w;
  // Two halves rounded up can overshoot: n = 103 with 50 percent allowed and 50 unsure gives 52 +
  // 52 and denied -1. The unsure segment then gives the pixel back and becomes 51.
  if (w[kSegDenied] < 0) {
    w[kSegDenied] = 0;
    w[kSegUnsure] = n - w[kSegAllowed] - w[kSegExcluded];
  }
  // Widen each segment too narrow for its label (in order), taking a third of the
  // difference from each of the others while there is room left of it.
  for (int j = 0; j < 4; ++j) {
    int room = n;
    for (int i = 0; i < j; ++i) room -= w[i];
    // Taken before w[j] changes, because it is a third of the gap to the label. With n = 100,
    // widths 10, 60, 20, 10 and labels of 20, j = 0 gives k = 3 and 20, 57, 17, 7, which
    // RaiseToLabels lifts to 20, 57, 20, 20.
    const int k = RoundHalfEven((labels[j] - w[j]) / 3.0);
    if (room <= 0 || w[j] >= labels[j]) continue;
    w[j] = percents[j] < 1 ? 0 : labels[j];
    for (int i = 0; i < 4; ++i) {
      if (i != j) w[i] -= k;
    }
    RaiseToLabels(w, percents, labels, j);
  }
  // Shrink back to the available width in quarters, thirds, halves and the rest.
  int k = RoundHalfEven((Sum(w) - n) / 4.0);
  // The widening can push a segment at 0 percent below zero, and Reduce would leave it there. The
  // first k is worked out before this correction, the later ones after it.
  for (int& width : w) width = std::max(width, 0);
  // Continuing 20, 57, 20, 20 with n = 100: the excess of 17 gives k = 4 and 53, then 13 gives 4
  // and 49, then 9 gives 4 and 45, and the last 5 gives 40. The other three stay at their labels
  // throughout.
  Reduce(w, percents, labels, k);
  Reduce(w, percents, labels, RoundHalfEven((Sum(w) - n) / 3.0));
  Reduce(w, percents, labels, RoundHalfEven((Sum(w) - n) / 2.0));
  k = Sum(w) - n;
  Reduce(w, percents, labels, k, 1);
  return w;
}

std::array<TColumns, 4> SegmentFills(int width, const TSegmentValues& w) {
  // The starts are capped so that rounding cannot move them past the bar. The denied segment runs
  // to the frame whatever w[3] says: width 102 with 20, 40, 20, 20 gives [1, 20), [20, 60), [60,
  // 80), [80, 101).
  const int start_unsure = std::min(w[0] + w[1], width);
  const int start_denied = std::min(w[0] + w[1] + w[2], width - 1);
  return {TColumns{1, w[0]}, TColumns{w[0], w[0] + w[1]}, TColumns{start_unsure, start_unsure + w[2]},
          TColumns{start_denied, width - 1}};
}

// The text goes in last, so a percent sign followed by a digit inside it is not taken for a place
// marker.
QString FullSegmentLabel(int percent, const QString& text) { return QStringLiteral("%1% %2").arg(percent).arg(text); }

QString CompactSegmentLabel(int percent, const QString& text, const std::array<int, 3>& widths, int segment_width) {
  // The comparison is strict: a label exactly as wide as its segment falls through to the next
  // shorter form.
  if (widths[0] < segment_width) return FullSegmentLabel(percent, text);
  if (widths[1] < segment_width) return QStringLiteral("%1%").arg(percent);
  if (widths[2] < segment_width) return QString::number(percent);
  return QString();
}

THintDecision DecideHint(int bar_left, int bar_top, int width, int height, const TSegmentValues& percents,
                         const TSegmentValues& label_widths, int mouse_x, int current_hint) {
  const int a = RoundHalfEven(width * percents[kSegExcluded] / 100.0);
  const int b = RoundHalfEven(width * percents[kSegAllowed] / 100.0);
  const int c = RoundHalfEven(width * percents[kSegUnsure] / 100.0);
  const int x0 = bar_left;
  struct Zone {
    int left;
    int right;  // excluded, except for the denied zone
    int width;
  };
  const Zone zones[4] = {{x0 + 1, x0 + a, a},
                         {x0 + a, x0 + a + b, b},
                         {x0 + a + b, x0 + a + b + c, c},
                         {x0 + a + b + c, x0 + width + 1, width - a - b - c}};
  THintDecision decision;
  for (int k = 0; k < 4; ++k) {
    const Zone& z = zones[k];
    // The zone whose hint is already current is passed over, so moving within it returns zone 0
    // and the caller has nothing to change.
    if (mouse_x < z.left || mouse_x >= z.right || current_hint == k + 1) continue;
    decision.zone = k + 1;
    const int label = label_widths[k];
    // The opposite of the first test in CompactSegmentLabel: the pop-up is for labels that do not
    // fit their zone in full.
    decision.show = label >= z.width;
    if (decision.show) {
      // Centres the label over its zone, then shifts it 2 pixels further left per zone number. A
      // 40-pixel label over a 25-pixel second zone starting at 225 begins at 225 - 8 - 4 = 213
      // and, with 4 pixels of padding, ends at 257.
      const int left = z.left - RoundHalfEven((label - z.width) / 2.0) - 2 * (k + 1);
      decision.rect = style::TRect{left, bar_top - height - 1, left + label + 4, bar_top - 1}.ToQRect();
    }
    break;
  }
  return decision;
}

}  // namespace tolvex::controls
