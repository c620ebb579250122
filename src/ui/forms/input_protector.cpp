#include "ui/forms/input_protector.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <limits>

namespace tolvex::forms {
namespace {

int g_protection_ms = kInputProtectionMs;
// The protection end of a window that is not active: held until it is activated or clicked.
constexpr qint64 kUntilActivated = std::numeric_limits<qint64>::max();

// Keys that press the focused button, the default button or close a window.
bool PressesButtons(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Escape ||
         key == Qt::Key_Select;
}

// Whether the widget (or the text box whose viewport it is) takes typed text.
bool IsEditableText(QWidget* widget) {
  for (int depth = 0; widget != nullptr && depth < 2; ++depth, widget = widget->parentWidget()) {
    if (auto* line = qobject_cast<QLineEdit*>(widget)) return !line->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) return !plain->isReadOnly();
    if (auto* rich = qobject_cast<QTextEdit*>(widget)) return !rich->isReadOnly();
  }
  return false;
}

}  // namespace

void SetInputProtectionTime(int milliseconds) { g_protection_ms = std::max(0, milliseconds); }
int InputProtectionTime() { return g_protection_ms; }

TInputProtector::TInputProtector(QWidget* window) : QObject(window), window_(window), protection_ms_(g_protection_ms) {
  setObjectName(QStringLiteral("tolvexInputProtector"));
  clock_.start();
  protected_until_ = window->isActiveWindow() ? protection_ms_ : kUntilActivated;
  qApp->installEventFilter(this);
}

TInputProtector::~TInputProtector() {
  if (qApp) qApp->removeEventFilter(this);
}

bool TInputProtector::Protecting() const {
  if (protection_ms_ == 0) return false;
  return clock_.elapsed() < protected_until_;
}

bool TInputProtector::eventFilter(QObject* watched, QEvent* event) {
  if (window_ == nullptr || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget == window_) {
    switch (event->type()) {
      case QEvent::WindowActivate:
        // Every activation starts a protection time of its own.
        protected_until_ = clock_.elapsed() + protection_ms_;
        break;
      case QEvent::WindowDeactivate:
      case QEvent::Hide:
        protected_until_ = kUntilActivated;
        break;
      default:
        break;
    }
  }
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      if (widget->window() != window_) return false;
      return Guard(widget, event);
    default:
      return false;
  }
}

bool TInputProtector::Guard(QWidget* receiver, QEvent* event) {
  if (!Protecting()) return false;
  const QEvent::Type type = event->type();
  const bool press =
      type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
  // Input that follows within the protection time belongs to the same stream. A click on
  // an inactive window (one the window system does not activate) starts the count as an
  // activation would.
  if (press) protected_until_ = clock_.elapsed() + protection_ms_;
  const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
  if (key && !PressesButtons(static_cast<QKeyEvent*>(event)->key())) return false;
  // Typing and clicks in the e-mail and description boxes are the person's own. A key an
  // edit box leaves unused (Return in a one-line box) reaches its parents and is held there.
  if (IsEditableText(receiver)) return false;
  if (press && !(key && static_cast<QKeyEvent*>(event)->isAutoRepeat())) ++held_;
  return true;
}

TInputProtector* ProtectInput(QWidget* window) {
  if (window == nullptr) return nullptr;
  if (auto* existing =
          window->findChild<TInputProtector*>(QStringLiteral("tolvexInputProtector"), Qt::FindDirectChildrenOnly))
    return existing;
  return new TInputProtector(window);
}

}  // namespace tolvex::forms
