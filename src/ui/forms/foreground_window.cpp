#include "ui/forms/foreground_window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWindow>

namespace tolvex::forms {

bool ForceForegroundWindow(QWidget* window, bool attach_input, int wait_ms) {
  (void)attach_input;  // no input attaching between threads on this window system
  if (window == nullptr) return false;
  window = window->window();
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  if (!window->isVisible()) return false;
  if (window->isActiveWindow()) return true;
  window->raise();
  window->activateWindow();
  if (QWindow* handle = window->windowHandle()) handle->requestActivate();
  const QDeadlineTimer deadline(wait_ms);
  while (!window->isActiveWindow() && !deadline.hasExpired()) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return window->isActiveWindow();
}

}  // namespace tolvex::forms
