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

QColor Qc(style::TColor c) { return style::FromWindowsColor(c); }

void FillColumns(QImage* image, const TColumns& cols, int top, int bottom, style::TColor color) {
  if (cols.Empty() || bottom <= top) return;
  QPainter painter(image);
  painter.fillRect(QRect(cols.left, top, cols.right - cols.left, bottom - top), Qc(color));
}

}  // namespace

TKvProgressBar::TKvProgressBar(QWidget* parent)
    : TOwnerDrawControl(parent),
      HintWnd_(std::make_unique<TKvHint>()),
      FColorBorder(style::RgbToWindows(0x0185C6)),
      FColorProgress(style::RgbToWindows(0x0185C6)) {
  SetColor(style::RgbToWindows(0xFFFFFF));
  SetFontColor(style::RgbToWindows(0x0185C6));
  setMouseTracking(true);
  connect(&animation_timer_, &QTimer::timeout, this, &TKvProgressBar::AdvanceMarquee);
  resize(150, 10);
  setFont(FontFromPoints(QStringLiteral("Segoe UI"), 10, true));
  FontChanged();
}

TKvProgressBar::~TKvProgressBar() { StopAnimation(); }

void TKvProgressBar::SetMin(int64_t value) {
  if (value == fMin) return;
  fMin = value;
  CheckPercent();
  update();
}

void TKvProgressBar::SetMax(int64_t value) {
  if (value == fMax) return;
  fMax = value;
  CheckPercent();
  update();
}

void TKvProgressBar::SetPosition(int64_t value) {
  if (value == fPosition) return;
  fPosition = value;
  CheckPercent();
  update();
}

void TKvProgressBar::SetProgressBarType(TProgressBarType type) {
  if (type == fProgressBarType) return;
  if (fProgressBarType == TProgressBarType::ptMarqueeAuto) StopAnimation();
  if (type == TProgressBarType::ptMarqueeAuto) StartAnimation();
  fProgressBarType = type;
  if (type != TProgressBarType::ptTavikAlert) HideHint();
  update();
}

#define TOLVEX_SET_IF_DIFFERENT(field, value) \
  do {                                        \
    if ((field) == (value)) return;           \
    (field) = (value);                        \
    update();                                 \
  } while (false)

void TKvProgressBar::SetProcAllowed(int value) { TOLVEX_SET_IF_DIFFERENT(fProcAllowed, value); }
void TKvProgressBar::SetProcExcluded(int value) { TOLVEX_SET_IF_DIFFERENT(fProcExcluded, value); }
void TKvProgressBar::SetProcUnsure(int value) { TOLVEX_SET_IF_DIFFERENT(fProcUnsure, value); }
void TKvProgressBar::SetShowPosition(bool value) { TOLVEX_SET_IF_DIFFERENT(fShowPosition, value); }
void TKvProgressBar::SetShowBorder(bool value) { TOLVEX_SET_IF_DIFFERENT(FShowBorder, value); }
void TKvProgressBar::SetEnabled(bool value) {
  if (!value) HideHint();
  TOLVEX_SET_IF_DIFFERENT(fEnabled, value);
}
void TKvProgressBar::SetText(const QString& value) { TOLVEX_SET_IF_DIFFERENT(fText, value); }
void TKvProgressBar::SetTextAllowed(const QString& value) { TOLVEX_SET_IF_DIFFERENT(fTextAllowed, value); }
void TKvProgressBar::SetTextExcluded(const QString& value) { TOLVEX_SET_IF_DIFFERENT(fTextExcluded, value); }
void TKvProgressBar::SetTextUnsure(const QString& value) { TOLVEX_SET_IF_DIFFERENT(fTextUnsure, value); }
void TKvProgressBar::SetTextDenied(const QString& value) { TOLVEX_SET_IF_DIFFERENT(fTextDenied, value); }

#undef TOLVEX_SET_IF_DIFFERENT

void TKvProgressBar::SetSmoothProgressEdge(bool value) {
  FSmoothProgressEdge = value;
  update();
}
void TKvProgressBar::SetTextPosition(TProgressBarTextPosition value) {
  FTextPosition = value;
  update();
}
void TKvProgressBar::SetTextSpacing(int value) {
  FTextSpacing = value;
  update();
}
void TKvProgressBar::SetColorBorder(style::TColor value) {
  FColorBorder = value;
  update();
}
void TKvProgressBar::SetColorProgress(style::TColor value) {
  FColorProgress = value;
  update();
}

void TKvProgressBar::SetFontColor(style::TColor value) {
  TOwnerDrawControl::SetFontColor(value);
  if (HintWnd_) HintWnd_->SetHintFont(HintWnd_->HintFont(), value);
}

void TKvProgressBar::Loaded() { CheckPercent(); }

int TKvProgressBar::Percent() const { return ProgressPercent(fPosition, fMin, fMax); }

void TKvProgressBar::CheckPercent() {
  const int percent = Percent();
  if (percent == FCurrPercent) return;
  FCurrPercent = percent;
  UpdateAccessibleText();
  if (FOnTextChange) FOnTextChange(this, PositionText(percent));
}

void TKvProgressBar::UpdateAccessibleText() {
  // Read aloud as "progress bar, 42 %".
  NotifyAccessibleChange(QAccessible::NameChanged);
}

// --- animation -----------------------------------------------------------------------

void TKvProgressBar::StartAnimation() {
  FAutoMarqueePosition = 0;
  if (!animation_timer_.isActive()) animation_timer_.start(kMarqueeStepMs);
}

void TKvProgressBar::StopAnimation() { animation_timer_.stop(); }

void TKvProgressBar::AdvanceMarquee() {
  FAutoMarqueePosition = FAutoMarqueePosition + 1 >= 20 ? 0 : FAutoMarqueePosition + 1;
  update();
}

void TKvProgressBar::FontChanged() {
  // The pop-up takes the bar's font at 7 points.
  QFont hint_font = font();
  hint_font.setPixelSize((kHintPoints * 96 + 36) / 72);
  HintWnd_->SetHintFont(hint_font, FontColor());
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
  MeasureRect(font(), text.isEmpty() ? QStringLiteral("Ag") : text, &r, DT_CALCRECT | DT_SINGLELINE);
  return r.Height();
}

void TKvProgressBar::PaintBuffer(QImage* buffer) {
  const int w = width();
  const int h = height();
  if (w <= 2 || h <= 2) return;
  QImage& image = *buffer;
  image.fill(Qc(Color()));

  const QString t = PositionText(Percent());
  const int th = TextHeight(t);
  const int hb = BarHeight(fProgressBarType, h, fShowPosition, FTextPosition, th, FTextSpacing);
  int inset = 0;
  if (FShowBorder) {
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, w, hb), Qc(kAccent));
    if (w > 2 && hb > 2) painter.fillRect(QRect(1, 1, w - 2, hb - 2), Qc(Color()));
    inset = 1;
  }
  if (fProgressBarType == TProgressBarType::ptMarqueeAuto) {
    PaintStripes(&image, inset, inset, w - 2 * inset, hb - 2 * inset);
    return;
  }

  const int edge = FillEdge(w, inset, fPosition, fMin, fMax);
  switch (fProgressBarType) {
    case TProgressBarType::ptNormal:
    case TProgressBarType::ptWizard: {
      const TColumns cols = PlainFillColumns(inset, edge);
      FillColumns(&image, cols, inset, hb - inset, kAccent);
      if (FSmoothProgressEdge && fProgressBarType == TProgressBarType::ptNormal && !cols.Empty())
        SmoothEdge(&image, cols.right, inset, hb - inset);
      break;
    }
    case TProgressBarType::ptAlert:
    case TProgressBarType::ptTavikAlert:
      if (fEnabled)
        PaintSegments(&image);
      else
        FillColumns(&image, PlainFillColumns(inset, edge), inset, hb - inset, kAccent);
      break;
    case TProgressBarType::ptMarquee:
      FillColumns(&image, MarqueeBlockColumns(inset, edge), inset, hb - inset, kAccent);
      break;
    case TProgressBarType::ptMarqueeAuto:
      break;
  }

  if (fProgressBarType == TProgressBarType::ptWizard) {
    QPainter painter(&image);
    for (int x : WizardStepMarks(w)) painter.fillRect(QRect(x, h / 4, 1, h - h / 4), Qc(FColorBorder));
  }

  if (fShowPosition &&
      (fProgressBarType == TProgressBarType::ptNormal || fProgressBarType == TProgressBarType::ptWizard)) {
    style::TRect r{0, 0, 0, 0};
    MeasureRect(font(), t, &r, DT_CALCRECT | DT_SINGLELINE);
    const int x = (w - r.Width()) / 2;
    const int y = FTextPosition == TProgressBarTextPosition::pbtpInside ? (hb - th) / 2 : hb + FTextSpacing;
    style::TRect text_rect{x, y, x + r.Width(), y + th};
    DrawText(&image, font(), Qc(FontColor()), t, &text_rect, DT_SINGLELINE | DT_NOCLIP);
  }
}

void TKvProgressBar::PaintStripes(QImage* image, int left, int top, int right, int bottom) const {
  const int p = MarqueePhase();
  const int h = bottom - top;
  QPainter painter(image);
  painter.setClipRect(QRect(left, top, right + 1 - left, bottom + 1 - top));
  painter.setPen(QPen(Qc(kAccent), 0));
  painter.setBrush(Qc(kAccent));
  for (int x0 = p + left - h - 10; x0 < right; x0 += 20) {
    const QPoint points[4] = {{x0, top}, {x0 + h, bottom}, {x0 + h + 10, bottom}, {x0 + 10, top}};
    painter.drawPolygon(points, 4);
  }
}

void TKvProgressBar::SmoothEdge(QImage* image, int right, int top, int bottom) const {
  if (right <= 2 || right >= width()) return;
  for (int x = right - 2; x <= right; ++x) {
    for (int y = top; y < bottom; ++y) {
      if (x - 1 < 0 || x + 1 >= style::LogicalSize(*image).width()) continue;
      const QRgb l = style::LogicalPixel(*image, x - 1, y);
      const QRgb r = style::LogicalPixel(*image, x + 1, y);
      if ((l & 0xFFFFFF) == 0 || (r & 0xFFFFFF) == 0) continue;
      style::SetLogicalPixel(image, x, y,
                             qRgb((qRed(l) + qRed(r)) / 2, (qGreen(l) + qGreen(r)) / 2, (qBlue(l) + qBlue(r)) / 2));
    }
  }
}

void TKvProgressBar::NormaliseSegments() {
  // The corrected values stay in the properties, as the setters leave them.
  const TSegmentValues p = NormalisePercentages(fProcExcluded, fProcAllowed, fProcUnsure);
  fProcExcluded = p[kSegExcluded];
  fProcAllowed = p[kSegAllowed];
  fProcUnsure = p[kSegUnsure];
}

void TKvProgressBar::PaintSegments(QImage* image) {
  NormaliseSegments();
  const TSegmentValues p{fProcExcluded, fProcAllowed, fProcUnsure, 100 - fProcExcluded - fProcAllowed - fProcUnsure};
  const QString names[4] = {fTextExcluded, fTextAllowed, fTextUnsure, fTextDenied};
  TSegmentValues full_widths{};
  for (int i = 0; i < 4; ++i) full_widths[i] = LabelWidth(FullSegmentLabel(p[i], names[i]));
  const bool compact = fProgressBarType == TProgressBarType::ptTavikAlert;
  const int w = width();
  const int h = height();
  const TSegmentValues widths = SegmentWidths(w - 2, p, full_widths, compact);
  const auto fills = SegmentFills(w, widths);
  const int lefts[4] = {0, widths[0], widths[0] + widths[1], widths[0] + widths[1] + widths[2]};
  for (int i = 0; i < 4; ++i) {
    FillColumns(image, fills[i], 1, h - 1, SegmentColor(i + 1));
    if (p[i] <= 0) continue;
    QString label = FullSegmentLabel(p[i], names[i]);
    if (compact) {
      const std::array<int, 3> label_widths{full_widths[i], LabelWidth(QStringLiteral("%1%").arg(p[i])),
                                            LabelWidth(QString::number(p[i]))};
      label = CompactSegmentLabel(p[i], names[i], label_widths, widths[i]);
      if (label.isEmpty()) continue;
    }
    style::TRect measured{0, 0, 0, 0};
    MeasureRect(font(), label, &measured, DT_CALCRECT | DT_EXPANDTABS);
    const int tw = measured.Width();
    const int th2 = measured.Height();
    const int left = compact ? lefts[i] + 1 : lefts[i] + RoundHalfEven((widths[i] - tw) / 2.0) + 1;
    const int right = compact ? lefts[i] + 1 + widths[i] : left + tw;
    // Centred in the bar's height (the label's own height when the bar is lower).
    const int top = std::max(0, (h - th2) / 2);
    style::TRect r{left, top, right, top + th2};
    DrawText(image, font(), Qc(FontColor()), label, &r, DT_CENTER | DT_EXPANDTABS);
  }
}

// --- mouse and the segment pop-up ----------------------------------------------------

void TKvProgressBar::MouseEnter() { IsMouse = true; }

void TKvProgressBar::MouseLeave() {
  IsMouse = false;
  CurHint_ = 0;
  HideHint();
}

void TKvProgressBar::mouseMoveEvent(QMouseEvent* event) {
  if (fProgressBarType == TProgressBarType::ptTavikAlert && fEnabled && rect().contains(event->position().toPoint()))
    UpdateHint(event->globalPosition().toPoint().x());
  QWidget::mouseMoveEvent(event);
}

void TKvProgressBar::UpdateHint(int mouse_screen_x) {
  NormaliseSegments();
  const TSegmentValues p{fProcExcluded, fProcAllowed, fProcUnsure, 100 - fProcExcluded - fProcAllowed - fProcUnsure};
  const QString names[4] = {fTextExcluded, fTextAllowed, fTextUnsure, fTextDenied};
  TSegmentValues label_widths{};
  for (int i = 0; i < 4; ++i) label_widths[i] = LabelWidth(FullSegmentLabel(p[i], names[i]));
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  const THintDecision d =
      DecideHint(origin.x(), origin.y(), width(), height(), p, label_widths, mouse_screen_x, CurHint_);
  if (d.zone != 0) {
    HintWnd_->Status = d.zone;
    HideHint();
    if (d.show) {
      HintWnd_->RectHint = d.rect;
      HintWnd_->ActivateHint(d.rect, FullSegmentLabel(p[d.zone - 1], names[d.zone - 1]));
    }
  }
  CurHint_ = HintWnd_->Status;
}

void TKvProgressBar::HideHint() {
  if (HintWnd_ && HintWnd_->isVisible()) HintWnd_->hide();
}

}  // namespace tolvex::controls
