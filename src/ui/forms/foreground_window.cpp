#include "ui/forms/foreground_window.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>

namespace tolvex::forms {

namespace {

// Ends a loop when the window it watches is activated, hidden or destroyed.
class ActivationWatch : public QObject {
 public:
  ActivationWatch(QWidget* window, QEventLoop* loop) : loop_(loop) { window->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::WindowActivate:
      case QEvent::Hide:
      case QEvent::Destroy:
        loop_->quit();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QEventLoop* loop_;
};

}  // namespace

bool ForceForegroundWindow(QWidget* window, bool attach_input, int wait_ms) {
  (void)attach_input;  // no input attaching between threads on this window system
  if (window == nullptr) return false;
  window = window->window();
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  if (!window->isVisible()) return false;
  if (window->isActiveWindow()) return true;
  QPointer<QWidget> watched(window);
  QEventLoop loop;
  ActivationWatch watch(window, &loop);
  QTimer::singleShot(wait_ms, &loop, &QEventLoop::quit);
  window->raise();
  window->activateWindow();
  if (QWindow* handle = window->windowHandle()) handle->requestActivate();
  // The activation arrives as an event; the loop ends with it (or with the time limit).
  if (!window->isActiveWindow()) loop.exec();
  return watched && watched->isActiveWindow();
}

}  // namespace tolvex::forms
