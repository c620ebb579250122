/*
 * Turns a left click, Space, Enter or an accessibility press into the same call, Click(), which
 * emits the signal and then commands the top-level window. The type and style setters reload both
 * pictures through LoadImages, which also fits the button to its normal picture unless it is
 * stretched. PaintBuffer picks one of the two loaded pictures from hover and focus, so the hover
 * and focus handlers only have to ask for a repaint.
 */
#include "ui/controls/system_button.h"

#include "ui/controls/focus_cue.h"
#include "ui/controls/style/image_cache.h"
#include "ui/controls/style/painting.h"
#include "ui/controls/style/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tolvex::controls {

QString ButtonTypeName(TButtonType type) {
  // Indexed by the enum's value, so the order must stay that of TButtonType; the names are also
  // parts of picture names, such as ZQCLOSEHOVER.
  static const char* const kNames[] = {"MIN", "MAX", "RESTORE", "CLOSE", "HELP", "LIKE", "MENU"};
  return QString::fromLatin1(kNames[static_cast<int>(type)]);
}

TZqSystemButton::TZqSystemButton(QWidget* parent) : TOwnerDrawControl(parent) {
  setFocusPolicy(Qt::TabFocus);
  LoadImages();
}

void TZqSystemButton::SetButtonType(TButtonType type) {
  if (button_type_ == type) return;
  button_type_ = type;
  LoadImages();
  Invalidate();
  NotifyAccessibleChange();
}

void TZqSystemButton::SetButtonStyle(TButtonStyle style) {
  if (button_style_ == style) return;
  button_style_ = style;
  LoadImages();
  Invalidate();
}

void TZqSystemButton::SetStretch(bool stretch) {
  if (stretch_ == stretch) return;
  stretch_ = stretch;
  if (!stretch_) FitToImage();
  Invalidate();
}

void TZqSystemButton::LoadButtonImage(QImage* image, const QString& name) const {
  *image = QImage();
  // The skin name is read only while pictures load, so a later skin change shows after the next
  // LoadImages. For the skin "darknight" ZQCLOSE is first looked up as ZQCLOSE_DARKNIGHT, then as
  // plain ZQCLOSE when that fails.
  if (style::IsDefaultSkin()) {
    style::LoadImageTo(name, image);
  } else if (!style::LoadImageTo(name + QLatin1Char('_') + style::ThemeSkinName().toUpper(), image)) {
    style::LoadImageTo(name, image);
  }
  if (button_style_ == TButtonStyle::bsModern && !image->isNull()) {
    // The modern look marks the right edge; the cache keeps its own copy unchanged.
    *image = image->convertToFormat(QImage::Format_ARGB32);
    const QRgb edge = style::FromWindowsColor(style::RgbToWindows(0x3A6EA5)).rgba();
    for (int y = 0; y < image->height(); ++y) image->setPixel(image->width() - 1, y, edge);
  }
}

void TZqSystemButton::LoadImages() {
  const QString base = QStringLiteral("ZQ") + ButtonTypeName(button_type_);
  LoadButtonImage(&img_normal_, base);
  LoadButtonImage(&img_up_, base + QStringLiteral("HOVER"));
  FitToImage();
}

void TZqSystemButton::FitToImage() {
  if (stretch_ || img_normal_.isNull()) return;
  resize(img_normal_.size());
}

void TZqSystemButton::Loaded() {
  // Pictures come first, because loading them can change the width used below. In a parent 300
  // wide, a button 20 wide at x 290 ends at 310 and moves to 274.
  LoadImages();
  SetColor(style::ThemeColor(5));
  QWidget* parent = parentWidget();
  if (button_type_ == TButtonType::btClose && parent != nullptr && parent->width() < x() + width()) {
    move(parent->width() - width() - 6, y());
  }
}

void TZqSystemButton::Click() {
  emit clicked();
  QWidget* form = window();
  // A button that is its own top-level window has nothing to command, so it stops after the
  // signal.
  if (form == nullptr || form == this) return;
  switch (button_type_) {
    case TButtonType::btMin:
      form->showMinimized();
      break;
    case TButtonType::btMax:
      // Queued, so the window is maximized from the event loop after this click has been handled.
      QMetaObject::invokeMethod(form, &QWidget::showMaximized, Qt::QueuedConnection);
      break;
    case TButtonType::btRestore:
      form->showNormal();
      break;
    case TButtonType::btClose:
      form->close();
      break;
    case TButtonType::btHelp:
    case TButtonType::btLike:
    case TButtonType::btMenu:
      break;
  }
}

QString TZqSystemButton::AccessibleName() const {
  static const char* const kNames[] = {"Minimize", "Maximize", "Restore", "Close", "Help", "Like", "Menu"};
  const QString own = accessibleName();
  return own.isEmpty() ? QString::fromLatin1(kNames[static_cast<int>(button_type_)]) : own;
}

bool TZqSystemButton::AccessiblePress() {
  Click();
  return true;
}

void TZqSystemButton::PaintBuffer(QImage* buffer) {
  const QImage& picture = (is_mouse_ || hasFocus()) ? img_up_ : img_normal_;
  if (picture.isNull()) return;
  QPainter painter(buffer);
  style::SmoothPicturesWhenScaled(&painter);
  if (stretch_) {
    painter.drawImage(QRect(0, 0, width() - 1, height() - 1), picture);
  } else {
    painter.drawImage(0, 0, picture);
  }
  // The light hover face alone hardly stands out from the caption band: the keyboard focus
  // also gets a two-pixel frame in the accent colour.
  if (hasFocus() && width() > 4 && height() > 4) {
    // The side strips lie between the top and bottom ones: in a 20 x 20 button they are 16 high,
    // and the size test above keeps that height positive.
    const QColor accent = style::FromWindowsColor(FocusAccentColor());
    const int w = width();
    const int h = height();
    painter.fillRect(0, 0, w, 2, accent);
    painter.fillRect(0, h - 2, w, 2, accent);
    painter.fillRect(0, 2, 2, h - 4, accent);
    painter.fillRect(w - 2, 2, 2, h - 4, accent);
  }
}

void TZqSystemButton::MouseEnter() {
  is_mouse_ = true;
  Invalidate();
}

void TZqSystemButton::MouseLeave() {
  is_mouse_ = false;
  Invalidate();
}

void TZqSystemButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    is_pressed_ = true;
    Invalidate();
  }
}

void TZqSystemButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The flag is cleared before Click(), which may close the window. A press released outside the
  // button, or on a button disabled meanwhile, sends no command.
  const bool was_pressed = is_pressed_;
  is_pressed_ = false;
  Invalidate();
  if (was_pressed && isEnabled() && rect().contains(event->position().toPoint())) Click();
}

void TZqSystemButton::keyPressEvent(QKeyEvent* event) {
  // Enter presses the focused button as Space does (not the window's default button).
  const int key = event->key();
  if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
    Click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TZqSystemButton::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // PaintBuffer reads hasFocus(), so gaining or losing the focus needs a repaint.
  Invalidate();
}

void TZqSystemButton::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  Invalidate();
}

}  // namespace tolvex::controls
