#include "ui/controls/owner_draw_control.h"

#include "ui/controls/style/theme.h"

#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>

namespace tolvex::controls {
namespace {

// The accessibility face of an owner-drawn control: role, name and states come from the
// control; the default action presses it.
class TControlAccessible : public QAccessibleWidget {
 public:
  explicit TControlAccessible(TOwnerDrawControl* control)
      : QAccessibleWidget(control, control->AccessibleRole()), control_(control) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString name = control_->AccessibleName();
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
  if (auto* control = qobject_cast<TOwnerDrawControl*>(object)) return new TControlAccessible(control);
  return nullptr;
}

}  // namespace

void InstallControlAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(ControlFactory);
    return true;
  }();
  (void)installed;
}

TOwnerDrawControl::TOwnerDrawControl(QWidget* parent)
    : QWidget(parent),
      color_(style::ThemeColor(5)),
      font_color_(style::ThemeColor(1)),
      color_value_(style::FromWindowsColor(color_)),
      font_color_value_(style::FromWindowsColor(font_color_)) {
  InstallControlAccessibility();
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TOwnerDrawControl::SetColor(style::TColor color) {
  if (color_ == color) return;
  color_ = color;
  color_value_ = style::FromWindowsColor(color);
  Invalidate();
}

void TOwnerDrawControl::SetFontColor(style::TColor color) {
  if (font_color_ == color) return;
  font_color_ = color;
  font_color_value_ = style::FromWindowsColor(color);
  Invalidate();
}

QImage TOwnerDrawControl::Render() { return Render(devicePixelRatioF()); }

QImage TOwnerDrawControl::Render(qreal ratio) {
  // Whole device pixels per logical pixel: the design's pixel touches stay on the grid.
  const int scale = std::max(1, qRound(ratio));
  const QSize device = size().expandedTo(QSize(1, 1)) * scale;
  if (buffer_.size() != device || qRound(buffer_.devicePixelRatio()) != scale) {
    buffer_ = QImage(device, QImage::Format_ARGB32_Premultiplied);
    buffer_.setDevicePixelRatio(scale);
  }
  buffer_.fill(Qt::transparent);
  if (width() > 0 && height() > 0) PaintBuffer(&buffer_);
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
    QAccessibleStateChangeEvent change(this, QAccessible::State());
    QAccessible::updateAccessibility(&change);
  } else {
    QAccessibleEvent change(this, event);
    QAccessible::updateAccessibility(&change);
  }
}

}  // namespace tolvex::controls
