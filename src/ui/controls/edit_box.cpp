/*
 * Builds a text box from two widgets: an inner line edit that takes the typing, and an outer
 * control that paints the frame, sets the colours and enforces the number limits. Before an
 * editing key the inner edit asks for permission through a callback; afterwards its signals lead
 * the outer control to correct the text, step the number and emit signals of its own. Mouse and
 * focus events of the inner edit reach the outer control through an event filter. Each focus
 * change forgets the permission and applies the complete correction.
 */
#include "ui/controls/edit_box.h"

#include "ui/controls/draw_text.h"
#include "ui/controls/focus_cue.h"
#include "ui/controls/rounded_frame.h"
#include "ui/controls/style/theme.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace tolvex::controls {

// ---- TNorvaInternalEdit ----

TNorvaInternalEdit::TNorvaInternalEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  connect(this, &QLineEdit::textChanged, this, &TNorvaInternalEdit::TextChanged);
}

void TNorvaInternalEdit::SetTextEx(const QString& text) {
  // insert replaces the selection, so selecting everything turns it into a full replacement;
  // setText would clear the undo history.
  selectAll();
  insert(text);  // an edit the user can undo
}

void TNorvaInternalEdit::SetInlineText(const QString& text) {
  if (inline_text_ == text) return;
  inline_text_ = text;
  // The placeholder is only painted and never part of text(), so accessibility tools get it as the
  // description.
  setAccessibleDescription(text);
  update();
}

void TNorvaInternalEdit::SetInlineFontColor(style::TColor color) {
  inline_font_color_ = color;
  update();
}

bool TNorvaInternalEdit::ShowsInlineText() const { return text().isEmpty() && !inline_text_.isEmpty() && !hasFocus(); }

void TNorvaInternalEdit::TextChanged(const QString& text) {
  changes_log_.append(text);
  // A user edit can be undone; a text assigned by the program cannot.
  if (isUndoAvailable() && !not_first_change_) {
    not_first_change_ = true;
    // The newest entry is the edited text, so the one before it is the text the user started from:
    // after the program sets "abc" and the user types d, the log ends in "abc", "abcd" and Escape
    // restores "abc". With a single entry the start was empty.
    start_text_value_ = changes_log_.size() >= 2 ? changes_log_.at(changes_log_.size() - 2) : QString();
  }
}

// Editing is allowed unless a callback objects, and the callback is asked only while the edit is
// enabled and visible.
bool TNorvaInternalEdit::AskChanging() {
  bool allowed = true;
  if (on_changing_enabled_ && on_changing_ && isEnabled() && isVisible()) on_changing_(this, allowed);
  return allowed;
}

void TNorvaInternalEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (not_first_change_) setText(start_text_value_);
    event->accept();  // handled in every case; the window never sees it
    return;
  }
  const bool types = !event->text().isEmpty() || event->key() == Qt::Key_Backspace;
  // Return, Enter, Tab and Backtab may carry text but do not edit, and arrow keys carry none, so
  // these pass without asking. A refused key is accepted as an event so that it does not travel on
  // to the parent.
  if ((types || event->key() == Qt::Key_Delete) && event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter &&
      event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab && !AskChanging()) {
    event->accept();
    return;
  }
  // Sent before the line edit handles the key, while keyDown follows after it, so keyDown
  // listeners already see the edited text.
  if (types) emit keyPress(event->text().isEmpty() ? QChar(8) : event->text().at(0));
  QLineEdit::keyPressEvent(event);
  emit keyDown(event);
}

void TNorvaInternalEdit::contextMenuEvent(QContextMenuEvent* event) {
  if (isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus) QLineEdit::contextMenuEvent(event);
}

void TNorvaInternalEdit::DrawInlineText(QPainter* painter) {
  // The line edit's own painting is skipped while the placeholder shows, so the background has to
  // be filled here.
  painter->fillRect(rect(), palette().base());
  style::TRect rect{2, 0, width(), height()};
  // The layer has the screen's ratio, so the text is drawn at device resolution.
  const qreal ratio = devicePixelRatioF();
  // The image is sized in device pixels, rounded up. The tiny subtraction absorbs floating-point
  // error: 100 * 1.1 comes out slightly above 110 and would otherwise round up to 111.
  QImage layer(QSize(qCeil(width() * ratio - 1e-6), qCeil(height() * ratio - 1e-6)),
               QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(ratio);
  layer.fill(Qt::transparent);
  // The vertical-centre flag alone (without single line) leaves the text at the top.
  DrawText(&layer, font(), inline_font_color_.Color(), inline_text_, &rect, DT_VCENTER);
  painter->drawImage(0, 0, layer);
}

void TNorvaInternalEdit::paintEvent(QPaintEvent* event) {
  if (ShowsInlineText()) {
    QPainter painter(this);
    DrawInlineText(&painter);
    return;
  }
  QLineEdit::paintEvent(event);
}

// ---- TNorvaEdit ----

TNorvaEdit::TNorvaEdit(QWidget* parent) : TOwnerDrawControl(parent), edit_(new TNorvaInternalEdit(this)) {
  SetColor(style::ThemeColor(5));
  SetFontColor(style::ThemeColor(1));
  edit_->SetInlineFontColor(style::ThemeColor(1));
  edit_->resize(121, QFontMetrics(font()).height());
  resize(edit_->width() + 6, edit_->height() + 2);
  setFocusProxy(edit_);
  setFocusPolicy(Qt::StrongFocus);
  UpdateEditPalette();
  edit_->installEventFilter(this);
  edit_->SetOnChanging([this](QObject*, bool& allowed) { Changing(allowed); });
  edit_->SetOnChangingEnabled(true);
  // Slots run in the order they were connected, so the inner edit has logged the raw text before
  // EditChanged may replace it.
  connect(edit_, &QLineEdit::textChanged, this, [this] { EditChanged(); });
  connect(edit_, &TNorvaInternalEdit::keyDown, this, [this](QKeyEvent* e) { EditKeyDown(e); });
  connect(edit_, &TNorvaInternalEdit::keyPress, this, &TNorvaEdit::keyPress);
  edit_->setMouseTracking(true);  // moves without a button reach the owner too
  AdjustEditSize(-1, -1);
}

void TNorvaEdit::SetColor(style::TColor color) {
  TOwnerDrawControl::SetColor(color);
  UpdateEditPalette();
}

void TNorvaEdit::SetFontColor(style::TColor color) {
  TOwnerDrawControl::SetFontColor(color);
  UpdateEditPalette();
}

void TNorvaEdit::UpdateEditPalette() {
  if (edit_ == nullptr) return;
  QPalette palette = edit_->palette();
  palette.setColor(QPalette::Base, ColorValue());
  palette.setColor(QPalette::Window, ColorValue());
  palette.setColor(QPalette::Text, FontColorValue());
  edit_->setPalette(palette);
}

// Leaves the minimum out, so a number still being typed can be read as it stands; the result may
// differ from what the edit displays.
QString TNorvaEdit::Text() const { return CorrectedText(false); }

// Returns what the text should be without touching the edit. A text that is no int, including an
// empty or overflowing one, gives the default; a limit of 0 means no limit. With default 5,
// minimum 10 and maximum 100, "abc" gives "5", "250" gives "100", and "3" gives "10" only when
// check_min is set.
QString TNorvaEdit::CorrectedText(bool check_min) const {
  const QString text = edit_->text();
  if (!numbers_only_) return text;
  bool ok = false;
  const int a = text.toInt(&ok);
  if (!ok) return QString::number(default_value_);
  if (max_value_ != 0 && a > max_value_) return QString::number(max_value_);
  if (check_min && min_value_ != 0 && a < min_value_) return QString::number(min_value_);
  return text;
}

bool TNorvaEdit::ApplyCorrection(bool check_min) {
  const QString corrected = CorrectedText(check_min);
  if (corrected == edit_->text()) return false;
  // setText emits textChanged at once and so re-enters EditChanged; the flag keeps that inner call
  // from correcting again.
  correcting_ = true;
  edit_->setText(corrected);
  correcting_ = false;
  return true;
}

void TNorvaEdit::EditChanged() {
  if (correcting_) {
    emit changed();  // the correction's own change, already corrected
    return;
  }
  // A larger minimum cannot be enforced while typing: with 10, the "2" on the way to "25" would be
  // replaced. A minimum of 1 has no such problem, as a positive number does not start with 0.
  // Selecting the corrected text lets the next key overwrite it.
  if (ApplyCorrection(min_value_ == 1)) edit_->selectAll();
  emit changed();
}

void TNorvaEdit::Step(int delta) {
  bool ok = false;
  int v = CorrectedText(false).toInt(&ok);
  if (!ok) v = 0;
  v += delta;
  // A step that would leave the range is dropped, not clamped: in 1 to 10, Up at 10 changes
  // nothing. Equal limits, such as both 0, mean there is no range to check.
  if (min_value_ == max_value_ || (min_value_ <= v && v <= max_value_)) edit_->setText(QString::number(v));
}

void TNorvaEdit::EditKeyDown(QKeyEvent* event) {
  if (numbers_only_ && event->key() == Qt::Key_Up) Step(1);
  if (numbers_only_ && event->key() == Qt::Key_Down) Step(-1);
  emit keyDown(event->key());
}

void TNorvaEdit::Changing(bool& change_allowed) {
  // Once granted, the permission holds until the focus changes, so the handler is not asked again
  // for each key; after a refusal the next key asks again.
  if (change_allowed_) {
    change_allowed = true;
    return;
  }
  if (on_changing_) on_changing_(this, change_allowed);
  change_allowed_ = change_allowed;
}

void TNorvaEdit::SetNumbersOnly(bool value) {
  numbers_only_ = value;
  ApplyCorrection(true);
}

void TNorvaEdit::SetDefaultValue(int value) {
  default_value_ = value;
  ApplyCorrection(true);
}

void TNorvaEdit::SetMinValue(int value) {
  // A minimum above the maximum is ignored, whereas SetMaxValue raises a maximum that is too low.
  // With limits 10 and 20, a new minimum of 30 leaves 10 in place and a new maximum of 5 becomes
  // 10.
  if (value != 0 && max_value_ != 0 && value > max_value_) return;
  min_value_ = value;
  ApplyCorrection(true);
}

void TNorvaEdit::SetMaxValue(int value) {
  if (value != 0 && min_value_ != 0 && value < min_value_) value = min_value_;
  max_value_ = value;
  ApplyCorrection(true);
}

bool TNorvaEdit::CanFocus() const {
  const QWidget* form = window();
  return isEnabled() && isVisible() && edit_->isEnabled() && edit_->focusPolicy() != Qt::NoFocus &&
         (form == nullptr || (form->isVisible() && form->isEnabled()));
}

void TNorvaEdit::CheckEditValue(int max_value, int def_value, int min_value) {
  bool ok = false;
  const int v = edit_->text().toInt(&ok);
  if (!ok) {
    edit_->setText(QString::number(def_value));
    return;
  }
  // Here 0 is a real bound, unlike in CorrectedText. The minimum is applied last and wins if the
  // two limits cross.
  const int bounded = std::max(std::min(v, max_value), min_value);
  if (bounded != v) edit_->setText(QString::number(bounded));
}

void TNorvaEdit::AdjustEditSize(int width, int height) {
  if (edit_ == nullptr) return;
  // -1 stands for the control's present size.
  if (width == -1) width = this->width();
  if (height == -1) height = this->height();
  int inner_height = QFontMetrics(font()).height();
  // The edit starts 4 pixels from the left, which leaves 6 on the right.
  const int inner_width = std::max(0, width - 10);
  const int inner_top = (height - inner_height) / 2;
  // Keeps the edit off the bottom frame: in a height of 18 with a 16-pixel font, top is 1 and 1 +
  // 16 reaches 17, so the edit shrinks to 18 - 1 - 2 = 15.
  if (inner_top + inner_height >= this->height() - 1) inner_height = this->height() - inner_top - 2;
  edit_->setGeometry(4, inner_top, inner_width, std::max(0, inner_height));
}

void TNorvaEdit::PaintBuffer(QImage* buffer) {
  const int state = isEnabled() ? style::kButtonStateNormal : style::kButtonStateDisabled;
  const style::TColor border =
      style::GetPresetColor(style::kPresetRoleBorder, style::TButtonColorPreset::bcpGeneralInversed, state);
  if (!edit_->hasFocus()) {
    DrawRoundedFrame(buffer, style::FromWindowsColor(border), ColorValue());
    return;
  }
  // Focused: a two-pixel frame in the accent colour.
  const QColor accent = style::FromWindowsColor(FocusAccentColor());
  DrawRoundedFrame(buffer, accent, ColorValue());
  QPainter painter(buffer);
  painter.setPen(accent);
  // Drawn one pixel inside the rounded frame. drawRect's outline extends one pixel past the given
  // size, so width - 3 puts the right side at width - 2.
  painter.drawRect(QRect(1, 1, width() - 3, height() - 3));
}

void TNorvaEdit::FontChanged() {
  edit_->setFont(font());
  // The inner edit's height and vertical position derive from the font, so they are computed
  // again.
  AdjustEditSize(-1, -1);
  Invalidate();
}

void TNorvaEdit::resizeEvent(QResizeEvent* event) {
  TOwnerDrawControl::resizeEvent(event);
  AdjustEditSize(width(), height());
}

void TNorvaEdit::PassMouseOn(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseMove)
    return;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  // Listeners get positions in the outer control's coordinates, not the inner edit's.
  const QPoint at = edit_->mapTo(this, mouse->position().toPoint());
  if (type == QEvent::MouseMove) {
    emit mouseMoved(at, mouse->modifiers());
  } else if (type == QEvent::MouseButtonRelease) {
    // A click needs a left press followed by a left release inside the edit; dragging out before
    // releasing cancels it.
    if (mouse->button() == Qt::LeftButton && click_armed_ && edit_->rect().contains(mouse->position().toPoint()))
      emit clicked();
    if (mouse->button() == Qt::LeftButton) click_armed_ = false;
  } else {
    if (type == QEvent::MouseButtonDblClick) emit doubleClicked();
    // Pressing any other button disarms a pending click.
    click_armed_ = mouse->button() == Qt::LeftButton;
    emit mousePressed(mouse->button(), at, mouse->modifiers());
  }
}

void TNorvaEdit::mousePressEvent(QMouseEvent* event) {
  // The inner edit does not cover the border area, so a press there has to move the focus into it.
  if (event->button() == Qt::LeftButton && isEnabled() && !edit_->hasFocus() && CanFocus()) {
    edit_->setFocus(Qt::MouseFocusReason);
  }
  TOwnerDrawControl::mousePressEvent(event);
}

bool TNorvaEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_) PassMouseOn(event);
  if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    change_allowed_ = false;
    // Typing may leave a number below the minimum, so the full correction happens when the focus
    // moves.
    ApplyCorrection(true);
    if (event->type() == QEvent::FocusIn) {
      emit entered();
    } else {
      emit exited();
    }
    edit_->update();  // the placeholder shows only while unfocused
    Invalidate();     // the frame shows the focus
  }
  return TOwnerDrawControl::eventFilter(watched, event);
}

}  // namespace tolvex::controls
