/*
 * Turns Qt's paint, enter, leave and change events into the overridable steps of an owner-drawn
 * control. A paint event goes through Render, which readies the shared buffer and has the subclass
 * fill it in PaintBuffer, and the finished image is then drawn onto the widget. The constructor
 * registers a factory through which accessibility tools get an adapter that asks the control for
 * its name, states and action.
 */
#include "ui/controls/owner_draw_control.h"

#include "ui/controls/style/theme.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QtMath>

namespace tolvex::controls {
namespace {

// The accessibility face of an owner-drawn control: role, name and states come from the
// control; the default action presses it.
class TControlAccessible : public QAccessibleWidget {
 public:
  // The role is handed to the base once, when Qt creates this interface, while actionNames asks
  // the control again on each call.
  explicit TControlAccessible(TOwnerDrawControl* control)
      : QAccessibleWidget(control, control->AccessibleRole()), control_(control) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString name = control_->AccessibleName();
      // An empty name falls through to the text Qt derives for a plain widget.
      if (!name.isEmpty()) return name;
    }
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    control_->AccessibleState(&s);
    return s;
  }
  QStringList actionNames() const override {
    if (control_->AccessibleRole() == QAccessible::CheckBox) return {toggleAction()};
    if (control_->AccessibleRole() == QAccessible::Button) return {pressAction()};
    return QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    // Both names lead to the same step whatever the role is, and its bool result is not passed on.
    if (name == pressAction() || name == toggleAction()) {
      control_->AccessiblePress();
    } else {
      QAccessibleWidget::doAction(name);
    }
  }

 private:
  TOwnerDrawControl* control_;
};

QAccessibleInterface* ControlFactory(const QString&, QObject* object) {
  // The cast also matches subclasses; a null result lets Qt go on to other factories.
  if (auto* control = qobject_cast<TOwnerDrawControl*>(object)) return new TControlAccessible(control);
  return nullptr;
}

}  // namespace

void InstallControlAccessibility() {
  // The initialiser of a local static runs on the first call only, so later controls do not
  // register the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(ControlFactory);
    return true;
  }();
  (void)installed;
}

TOwnerDrawControl::TOwnerDrawControl(QWidget* parent)
    : QWidget(parent), color_(style::ThemeColor(5)), font_color_(style::ThemeColor(1)) {
  InstallControlAccessibility();
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TOwnerDrawControl::SetColor(style::TColor color) {
  if (color_.Stored() == color) return;
  color_ = color;
  Invalidate();
}

void TOwnerDrawControl::SetFontColor(style::TColor color) {
  if (font_color_.Stored() == color) return;
  font_color_ = color;
  Invalidate();
}

QImage TOwnerDrawControl::Render() { return Render(devicePixelRatioF()); }

QImage TOwnerDrawControl::Render(qreal ratio) {
  // The buffer has the screen's own ratio, fractional ones (1.25, 1.5) included: text and
  // pictures are drawn once, at device resolution, and reach the screen pixel for pixel
  // (a whole ratio scaled down to a fractional one would leave glyphs uneven).
  const qreal scale = ratio > 0 ? ratio : 1.0;
  // At least 1 x 1, because an empty size would give a null image.
  const QSize logical = size().expandedTo(QSize(1, 1));
  // Rounds up so that a partly covered device pixel has room: 101 at 1.25 is 126.25 and gives 127.
  // The small subtraction absorbs floating-point excess: 100 * 1.1 comes out just above 110 and
  // would otherwise give 111.
  const QSize device(qCeil(logical.width() * scale - 1e-6), qCeil(logical.height() * scale - 1e-6));
  if (buffer_.size() != device || buffer_.devicePixelRatio() != scale) {
    buffer_ = QImage(device, QImage::Format_ARGB32_Premultiplied);
    buffer_.setDevicePixelRatio(scale);
  }
  // A reused buffer still holds the previous face, so it is cleared before each paint.
  buffer_.fill(Qt::transparent);
  if (width() > 0 && height() > 0) PaintBuffer(&buffer_);
  // The returned image shares its pixels with the buffer; a caller that keeps it makes the next
  // fill copy them first.
  return buffer_;
}

void TOwnerDrawControl::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  const QImage buffer = Render();
  QPainter painter(this);
  painter.drawImage(QPointF(0, 0), buffer);
}

void TOwnerDrawControl::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  MouseEnter();
}

void TOwnerDrawControl::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  MouseLeave();
}

void TOwnerDrawControl::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    EnabledChanged();
    NotifyAccessibleChange(QAccessible::StateChanged);
  } else if (event->type() == QEvent::FontChange) {
    FontChanged();
  }
}

void TOwnerDrawControl::NotifyAccessibleChange(QAccessible::Event event) {
  if (!QAccessible::isActive()) return;
  if (event == QAccessible::StateChanged) {
    // Qt requires this event class for state changes; the plain event class is not meant to carry
    // them.
    QAccessibleStateChangeEvent change(this, QAccessible::State());
    QAccessible::updateAccessibility(&change);
  } else {
    QAccessibleEvent change(this, event);
    QAccessible::updateAccessibility(&change);
  }
}

}  // namespace tolvex::controls
