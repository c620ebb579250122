/*
 * Draws a caption and, with auto-size on, fits the control to it. Setters that change the text's
 * extent go through AdjustBounds, and TextFlags turns the properties into one set of flags for
 * both measuring and drawing, so the two agree.
 */
#include "ui/controls/label.h"

#include "ui/controls/draw_text.h"

namespace tolvex::controls {

TLabel::TLabel(QWidget* parent) : TOwnerDrawControl(parent) {
  setFocusPolicy(Qt::NoFocus);
  SetFontColor(0);
}

void TLabel::SetCaption(const QString& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  AdjustBounds();
  Invalidate();
  NotifyAccessibleChange();
}

// Switching it off keeps the last size, because AdjustBounds then returns at once.
void TLabel::SetAutoSize(bool value) {
  auto_size_ = value;
  AdjustBounds();
}

void TLabel::SetWordWrap(bool value) {
  word_wrap_ = value;
  AdjustBounds();
  Invalidate();
}

void TLabel::SetTransparent(bool value) {
  transparent_ = value;
  Invalidate();
}

void TLabel::SetAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  Invalidate();
}

void TLabel::SetLayout(TTextLayout layout) {
  layout_ = layout;
  Invalidate();
}

void TLabel::SetShowAccelChar(bool value) {
  show_accel_char_ = value;
  AdjustBounds();
  Invalidate();
}

unsigned TLabel::TextFlags() const {
  unsigned flags = DT_EXPANDTABS;
  if (alignment_ & Qt::AlignHCenter) flags |= DT_CENTER;
  if (alignment_ & Qt::AlignRight) flags |= DT_RIGHT;
  if (word_wrap_) flags |= DT_WORDBREAK;
  if (!show_accel_char_) flags |= DT_NOPREFIX;
  return flags;
}

void TLabel::AdjustBounds() {
  if (!auto_size_) return;
  // A wrapping label measures within its present width and changes only its height; otherwise both
  // sizes come from the measured rectangle.
  style::TRect rect{0, 0, word_wrap_ ? width() : 0, 0};
  // An empty caption still measures one line, so the label keeps a line's height.
  MeasureRect(font(), caption_.isEmpty() ? QStringLiteral(" ") : caption_, &rect, TextFlags());
  const QSize size(word_wrap_ ? width() : rect.Width(), rect.Height());
  if (size != this->size()) {
    resize(size);
    updateGeometry();
  }
}

void TLabel::PaintBuffer(QImage* buffer) {
  if (!transparent_) buffer->fill(ColorValue());
  style::TRect rect{0, 0, width(), height()};
  if (layout_ != TTextLayout::tlTop) {
    // Measures a copy, so that the drawing rectangle keeps the full width the horizontal alignment
    // needs.
    style::TRect measured = rect;
    const int text_height = MeasureRect(font(), caption_, &measured, TextFlags());
    // With height 40 and text 16 high, Top is 12 when centred and 24 at the bottom. Text higher
    // than the label gives a negative Top.
    rect.Top = layout_ == TTextLayout::tlCenter ? (height() - text_height) / 2 : height() - text_height;
    rect.Bottom = rect.Top + text_height;
  }
  DrawText(buffer, font(), FontColorValue(), caption_, &rect, TextFlags());
}

void TLabel::FontChanged() {
  AdjustBounds();
  Invalidate();
}

QString TLabel::AccessibleName() const {
  QString name = caption_;
  if (show_accel_char_) name.remove(QLatin1Char('&'));
  return name;
}

}  // namespace tolvex::controls
