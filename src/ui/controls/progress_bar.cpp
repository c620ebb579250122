/*
 * Draws a progress bar in several looks and reports its percentage. Setters store a value and
 * request a repaint; those for minimum, maximum and position also go through CheckPercent, which
 * informs accessibility tools and the text handler when the whole-number percentage has changed.
 * PaintBuffer chooses the drawing by bar type, and a timer moves the stripe phase that the
 * animated type is drawn with. Mouse moves over the compact alert bar go to UpdateHint, which
 * works from the same corrected percentages and labels as PaintSegments to decide on the pop-up.
 */
#include "ui/controls/progress_bar.h"

#include "ui/controls/draw_text.h"
#include "ui/controls/fonts.h"
#include "ui/controls/style/painting.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace tolvex::controls {

namespace {

// Fill, frame and stripes always use this colour; ColorProgress is only stored.
constexpr style::TColor kAccent = style::RgbToWindows(0x0385C6);
constexpr int kHintPoints = 7;
// The stripes move one pixel this often.
constexpr int kMarqueeStepMs = 10;

// The accent as the bar paints it.
const QColor& AccentColor() {
  static const QColor accent = style::FromWindowsColor(kAccent);
  return accent;
}

// Right and bottom are exclusive: columns 1 to 5 with rows 1 to 9 fill 4 x 8 pixels. Empty ranges
// draw nothing.
void FillColumns(QImage* image, const TColumns& cols, int top, int bottom, const QColor& color) {
  if (cols.Empty() || bottom <= top) return;
  QPainter painter(image);
  painter.fillRect(QRect(cols.left, top, cols.right - cols.left, bottom - top), color);
}

}  // namespace

TKvProgressBar::TKvProgressBar(QWidget* parent)
    : TOwnerDrawControl(parent),
      hint_wnd_(std::make_unique<TKvHint>()),
      color_border_(style::RgbToWindows(0x0185C6)),
      color_progress_(style::RgbToWindows(0x0185C6)) {
  SetColor(style::RgbToWindows(0xFFFFFF));
  SetFontColor(style::RgbToWindows(0x0185C6));
  // Without tracking, move events would arrive only while a button is held, and the pop-up could
  // not follow the pointer.
  setMouseTracking(true);
  connect(&animation_timer_, &QTimer::timeout, this, &TKvProgressBar::AdvanceMarquee);
  resize(150, 10);
  setFont(FontFromPoints(QStringLiteral("Segoe UI"), 10, true));
  // Called directly so that the pop-up has its font even if setFont caused no change event.
  FontChanged();
}

TKvProgressBar::~TKvProgressBar() { StopAnimation(); }

void TKvProgressBar::SetMin(int64_t value) {
  if (value == min_) return;
  min_ = value;
  // This can run the text handler, which therefore sees the new value already stored but the
  // repaint not yet requested.
  CheckPercent();
  update();
}

void TKvProgressBar::SetMax(int64_t value) {
  if (value == max_) return;
  max_ = value;
  CheckPercent();
  update();
}

void TKvProgressBar::SetPosition(int64_t value) {
  if (value == position_) return;
  position_ = value;
  CheckPercent();
  update();
}

void TKvProgressBar::SetProgressBarType(TProgressBarType type) {
  if (type == progress_bar_type_) return;
  if (progress_bar_type_ == TProgressBarType::ptMarqueeAuto) StopAnimation();
  // The stripes start again at phase 0 each time this type is entered.
  if (type == TProgressBarType::ptMarqueeAuto) StartAnimation();
  progress_bar_type_ = type;
  if (type != TProgressBarType::ptTavikAlert) HideHint();
  update();
}

// The return in here leaves the setter that uses the macro, so nothing placed after it runs when
// the value is unchanged.
#define TOLVEX_SET_IF_DIFFERENT(field, value) \
  do {                                        \
    if ((field) == (value)) return;           \
    (field) = (value);                        \
    update();                                 \
  } while (false)

void TKvProgressBar::SetProcAllowed(int value) { TOLVEX_SET_IF_DIFFERENT(proc_allowed_, value); }
void TKvProgressBar::SetProcExcluded(int value) { TOLVEX_SET_IF_DIFFERENT(proc_excluded_, value); }
void TKvProgressBar::SetProcUnsure(int value) { TOLVEX_SET_IF_DIFFERENT(proc_unsure_, value); }
void TKvProgressBar::SetShowPosition(bool value) { TOLVEX_SET_IF_DIFFERENT(show_position_, value); }
void TKvProgressBar::SetShowBorder(bool value) { TOLVEX_SET_IF_DIFFERENT(show_border_, value); }
void TKvProgressBar::SetEnabled(bool value) {
  // Stands before the macro because that may return; the pop-up is hidden even if the value was
  // already false.
  if (!value) HideHint();
  TOLVEX_SET_IF_DIFFERENT(enabled_, value);
}
void TKvProgressBar::SetText(const QString& value) { TOLVEX_SET_IF_DIFFERENT(text_, value); }
void TKvProgressBar::SetTextAllowed(const QString& value) { TOLVEX_SET_IF_DIFFERENT(text_allowed_, value); }
void TKvProgressBar::SetTextExcluded(const QString& value) { TOLVEX_SET_IF_DIFFERENT(text_excluded_, value); }
void TKvProgressBar::SetTextUnsure(const QString& value) { TOLVEX_SET_IF_DIFFERENT(text_unsure_, value); }
void TKvProgressBar::SetTextDenied(const QString& value) { TOLVEX_SET_IF_DIFFERENT(text_denied_, value); }

#undef TOLVEX_SET_IF_DIFFERENT

void TKvProgressBar::SetSmoothProgressEdge(bool value) {
  smooth_progress_edge_ = value;
  update();
}
void TKvProgressBar::SetTextPosition(TProgressBarTextPosition value) {
  text_position_ = value;
  update();
}
void TKvProgressBar::SetTextSpacing(int value) {
  text_spacing_ = value;
  update();
}
void TKvProgressBar::SetColorBorder(style::TColor value) {
  color_border_ = value;
  update();
}
void TKvProgressBar::SetColorProgress(style::TColor value) {
  color_progress_ = value;
  update();
}

void TKvProgressBar::SetFontColor(style::TColor value) {
  TOwnerDrawControl::SetFontColor(value);
  // Runs even when the base returned early for an equal colour, so the pop-up's text colour is set
  // in either case.
  if (hint_wnd_) hint_wnd_->SetHintFont(hint_wnd_->HintFont(), value);
}

void TKvProgressBar::Loaded() { CheckPercent(); }

int TKvProgressBar::Percent() const { return ProgressPercent(position_, min_, max_); }

void TKvProgressBar::CheckPercent() {
  const int percent = Percent();
  // The stored percentage starts at -1, so a first result of 0 already counts as a change.
  if (percent == curr_percent_) return;
  // Stored before the notifications, so a handler that calls a setter is compared with the new
  // percentage and does not get the same one reported again.
  curr_percent_ = percent;
  UpdateAccessibleText();
  if (on_text_change_) on_text_change_(this, PositionText(percent));
}

void TKvProgressBar::UpdateAccessibleText() {
  // Read aloud as "progress bar, 42 %".
  NotifyAccessibleChange(QAccessible::NameChanged);
}

// --- animation -----------------------------------------------------------------------

void TKvProgressBar::StartAnimation() {
  auto_marquee_position_ = 0;
  if (!animation_timer_.isActive()) animation_timer_.start(kMarqueeStepMs);
}

void TKvProgressBar::StopAnimation() { animation_timer_.stop(); }

void TKvProgressBar::AdvanceMarquee() {
  // The phase runs from 0 to 19, and 20 is also the distance between stripes, so the jump from 19
  // back to 0 continues the movement without a visible break.
  auto_marquee_position_ = auto_marquee_position_ + 1 >= 20 ? 0 : auto_marquee_position_ + 1;
  update();
}

void TKvProgressBar::FontChanged() {
  // The pop-up takes the bar's font at 7 points.
  QFont hint_font = font();
  // Converts points to pixels at 96 per inch, with 36, half the divisor, added to round to the
  // nearest: (7 * 96 + 36) / 72 is 708 / 72, which gives 9.
  hint_font.setPixelSize((kHintPoints * 96 + 36) / 72);
  hint_wnd_->SetHintFont(hint_font, FontColor());
  update();
}

// --- painting ------------------------------------------------------------------------

int TKvProgressBar::LabelWidth(const QString& text) const {
  style::TRect r{0, 0, 0, 0};
  MeasureRect(font(), text, &r, DT_CALCRECT | DT_EXPANDTABS);
  return r.Width() + 4;
}

int TKvProgressBar::TextHeight(const QString& text) const {
  style::TRect r{0, 0, 0, 0};
  // Empty text is measured with a sample string so that a line still has a height.
  MeasureRect(font(), text.isEmpty() ? QStringLiteral("Ag") : text, &r, DT_CALCRECT | DT_SINGLELINE);
  return r.Height();
}

void TKvProgressBar::PaintBuffer(QImage* buffer) {
  const int w = width();
  const int h = height();
  if (w <= 2 || h <= 2) return;
  QImage& image = *buffer;
  // Fills the full height, because the bar itself may take only the upper part (hb) when the
  // percentage text stands below it.
  image.fill(ColorValue());

  const QString t = PositionText(Percent());
  const int th = TextHeight(t);
  const int hb = BarHeight(progress_bar_type_, h, show_position_, text_position_, th, text_spacing_);
  int inset = 0;
  if (show_border_) {
    QPainter painter(&image);
    // The frame is a full accent rectangle with a smaller one in the bar's own colour laid over
    // it: at 150 x 10 the inner one is 148 x 8, which leaves a line one pixel wide.
    painter.fillRect(QRect(0, 0, w, hb), AccentColor());
    if (w > 2 && hb > 2) painter.fillRect(QRect(1, 1, w - 2, hb - 2), ColorValue());
    inset = 1;
  }
  if (progress_bar_type_ == TProgressBarType::ptMarqueeAuto) {
    // The last two arguments are inclusive edges, not sizes. A framed bar of 150 x 10 passes 1, 1,
    // 148 and 8, so the clip covers columns 1 to 148 and rows 1 to 8 and the stripes stay off the
    // frame.
    PaintStripes(&image, inset, inset, w - 2 * inset, hb - 2 * inset);
    return;
  }

  const int edge = FillEdge(w, inset, position_, min_, max_);
  switch (progress_bar_type_) {
    case TProgressBarType::ptNormal:
    case TProgressBarType::ptWizard: {
      const TColumns cols = PlainFillColumns(inset, edge);
      FillColumns(&image, cols, inset, hb - inset, AccentColor());
      if (smooth_progress_edge_ && progress_bar_type_ == TProgressBarType::ptNormal && !cols.Empty())
        SmoothEdge(&image, cols.right, inset, hb - inset);
      break;
    }
    case TProgressBarType::ptAlert:
    case TProgressBarType::ptTavikAlert:
      if (enabled_)
        PaintSegments(&image);
      else
        FillColumns(&image, PlainFillColumns(inset, edge), inset, hb - inset, AccentColor());
      break;
    case TProgressBarType::ptMarquee:
      FillColumns(&image, MarqueeBlockColumns(inset, edge), inset, hb - inset, AccentColor());
      break;
    // Already handled by the return above; listed so that the switch names this type too.
    case TProgressBarType::ptMarqueeAuto:
      break;
  }

  if (progress_bar_type_ == TProgressBarType::ptWizard) {
    QPainter painter(&image);
    // The marks run from a quarter of the full height down to the bottom, rows 2 to 9 at a height
    // of 10. They are the one thing painted in ColorBorder; the frame uses the accent.
    for (int x : WizardStepMarks(w)) painter.fillRect(QRect(x, h / 4, 1, h - h / 4), color_border_.Color());
  }

  if (show_position_ &&
      (progress_bar_type_ == TProgressBarType::ptNormal || progress_bar_type_ == TProgressBarType::ptWizard)) {
    style::TRect r{0, 0, 0, 0};
    MeasureRect(font(), t, &r, DT_CALCRECT | DT_SINGLELINE);
    const int x = (w - r.Width()) / 2;
    // Inside, the text is centred in the bar's height; otherwise it starts text_spacing_ pixels
    // below the bar.
    const int y = text_position_ == TProgressBarTextPosition::pbtpInside ? (hb - th) / 2 : hb + text_spacing_;
    style::TRect text_rect{x, y, x + r.Width(), y + th};
    DrawText(&image, font(), FontColorValue(), t, &text_rect, DT_SINGLELINE | DT_NOCLIP);
  }
}

void TKvProgressBar::PaintStripes(QImage* image, int left, int top, int right, int bottom) const {
  const int p = MarqueePhase();
  const int h = bottom - top;
  QPainter painter(image);
  painter.setClipRect(QRect(left, top, right + 1 - left, bottom + 1 - top));
  painter.setPen(QPen(AccentColor(), 0));
  painter.setBrush(AccentColor());
  // Each stripe is 10 pixels wide and leans right by the bar's height, so drawing starts that far
  // outside the left edge. With left 1, height 8 and phase 0 the first stripe starts at -17 and
  // its lower right corner lands on 1; any stripe further left would be invisible.
  for (int x0 = p + left - h - 10; x0 < right; x0 += 20) {
    const QPoint points[4] = {{x0, top}, {x0 + h, bottom}, {x0 + h + 10, bottom}, {x0 + 10, top}};
    painter.drawPolygon(points, 4);
  }
}

void TKvProgressBar::SmoothEdge(QImage* image, int right, int top, int bottom) const {
  if (right <= 2 || right >= width()) return;
  // Works from left to right on the live image, so each column already sees its blended left
  // neighbour. With a channel of 3 in the fill and 255 beyond it, column right - 2 stays 3, right
  // - 1 becomes 129 and right becomes (129 + 255) / 2 = 192.
  for (int x = right - 2; x <= right; ++x) {
    for (int y = top; y < bottom; ++y) {
      if (x - 1 < 0 || x + 1 >= style::LogicalSize(*image).width()) continue;
      const QRgb l = style::LogicalPixel(*image, x - 1, y);
      const QRgb r = style::LogicalPixel(*image, x + 1, y);
      // The mask drops alpha, so a black or fully transparent neighbour leaves the pixel as it is.
      if ((l & 0xFFFFFF) == 0 || (r & 0xFFFFFF) == 0) continue;
      style::SetLogicalPixel(image, x, y,
                             qRgb((qRed(l) + qRed(r)) / 2, (qGreen(l) + qGreen(r)) / 2, (qBlue(l) + qBlue(r)) / 2));
    }
  }
}

void TKvProgressBar::NormaliseSegments() {
  // The corrected values stay in the properties, as the setters leave them.
  const TSegmentValues p = NormalisePercentages(proc_excluded_, proc_allowed_, proc_unsure_);
  proc_excluded_ = p[kSegExcluded];
  proc_allowed_ = p[kSegAllowed];
  proc_unsure_ = p[kSegUnsure];
}

void TKvProgressBar::PaintSegments(QImage* image) {
  NormaliseSegments();
  // The values, names, widths and fills all share this order: excluded, allowed, unsure, denied.
  // Denied has no property of its own and takes the remainder, so 25, 25 and 25 leave 25.
  const TSegmentValues p{proc_excluded_, proc_allowed_, proc_unsure_,
                         100 - proc_excluded_ - proc_allowed_ - proc_unsure_};
  const QString names[4] = {text_excluded_, text_allowed_, text_unsure_, text_denied_};
  TSegmentValues full_widths{};
  for (int i = 0; i < 4; ++i) full_widths[i] = LabelWidth(FullSegmentLabel(p[i], names[i]));
  const bool compact = progress_bar_type_ == TProgressBarType::ptTavikAlert;
  const int w = width();
  const int h = height();
  // Two pixels go to the left and right frame lines, so the segments share w - 2.
  const TSegmentValues widths = SegmentWidths(w - 2, p, full_widths, compact);
  const auto fills = SegmentFills(w, widths);
  // Running sums of the widths: 40, 30 and 20 give left edges of 0, 40, 70 and 90. The frame's
  // pixel is added later, where the label is placed.
  const int lefts[4] = {0, widths[0], widths[0] + widths[1], widths[0] + widths[1] + widths[2]};
  for (int i = 0; i < 4; ++i) {
    FillColumns(image, fills[i], 1, h - 1, style::FromWindowsColor(SegmentColor(i + 1)));
    // The fill has been drawn by now; a share of zero only loses its label.
    if (p[i] <= 0) continue;
    QString label = FullSegmentLabel(p[i], names[i]);
    if (compact) {
      // Offers three label forms from long to short: the full text, the number with a percent sign
      // and the bare number. An empty choice leaves the segment unlabelled.
      const std::array<int, 3> label_widths{full_widths[i], LabelWidth(QStringLiteral("%1%").arg(p[i])),
                                            LabelWidth(QString::number(p[i]))};
      label = CompactSegmentLabel(p[i], names[i], label_widths, widths[i]);
      if (label.isEmpty()) continue;
    }
    style::TRect measured{0, 0, 0, 0};
    MeasureRect(font(), label, &measured, DT_CALCRECT | DT_EXPANDTABS);
    const int tw = measured.Width();
    const int th2 = measured.Height();
    // The compact bar hands over the whole segment and lets DT_CENTER place the label; the other
    // computes the centre itself. A left edge of 40, a width of 30 and a label of 20 give 40 + 5 +
    // 1 = 46. A label wider than its segment gets a negative offset and spills over both sides.
    const int left = compact ? lefts[i] + 1 : lefts[i] + RoundHalfEven((widths[i] - tw) / 2.0) + 1;
    const int right = compact ? lefts[i] + 1 + widths[i] : left + tw;
    // Centred in the bar's height (the label's own height when the bar is lower).
    const int top = std::max(0, (h - th2) / 2);
    style::TRect r{left, top, right, top + th2};
    DrawText(image, font(), FontColorValue(), label, &r, DT_CENTER | DT_EXPANDTABS);
  }
}

// --- mouse and the segment pop-up ----------------------------------------------------

void TKvProgressBar::MouseEnter() { is_mouse_ = true; }

void TKvProgressBar::MouseLeave() {
  is_mouse_ = false;
  // The next move is then decided from zone 0 instead of the zone last recorded.
  cur_hint_ = 0;
  HideHint();
}

void TKvProgressBar::mouseMoveEvent(QMouseEvent* event) {
  // While a button is held, Qt keeps sending moves from outside the bar, so the position is
  // checked as well.
  if (progress_bar_type_ == TProgressBarType::ptTavikAlert && enabled_ && rect().contains(event->position().toPoint()))
    UpdateHint(event->globalPosition().toPoint().x());
  QWidget::mouseMoveEvent(event);
}

void TKvProgressBar::UpdateHint(int mouse_screen_x) {
  // A setter may have run since the last paint, so the percentages are corrected here too before
  // the zones are worked out.
  NormaliseSegments();
  const TSegmentValues p{proc_excluded_, proc_allowed_, proc_unsure_,
                         100 - proc_excluded_ - proc_allowed_ - proc_unsure_};
  const QString names[4] = {text_excluded_, text_allowed_, text_unsure_, text_denied_};
  TSegmentValues label_widths{};
  for (int i = 0; i < 4; ++i) label_widths[i] = LabelWidth(FullSegmentLabel(p[i], names[i]));
  // The mouse position is in screen coordinates, so the bar's origin is mapped to the screen as
  // well.
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  const THintDecision d =
      DecideHint(origin.x(), origin.y(), width(), height(), p, label_widths, mouse_screen_x, cur_hint_);
  // Zone 0 leaves the pop-up as it stands. Other zones count from 1, hence the - 1 for the arrays;
  // the old pop-up is hidden first, so a zone that needs none ends without one.
  if (d.zone != 0) {
    hint_wnd_->SetStatus(d.zone);
    HideHint();
    if (d.show) {
      hint_wnd_->SetRectHint(d.rect);
      hint_wnd_->ActivateHint(d.rect, FullSegmentLabel(p[d.zone - 1], names[d.zone - 1]));
    }
  }
  // Read back from the pop-up, which keeps its last status when no new zone was set.
  cur_hint_ = hint_wnd_->Status();
}

void TKvProgressBar::HideHint() {
  if (hint_wnd_ && hint_wnd_->isVisible()) hint_wnd_->hide();
}

}  // namespace tolvex::controls
