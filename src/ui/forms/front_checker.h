// The bring-to-front timer of a window: every `interval` seconds it brings the window to
// the foreground, on the GUI thread, until it is destroyed. The step is skipped while
// the application is closing down and once the window is gone or hidden.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tolvex::forms {

class TFrontChecker : public QObject {
  Q_OBJECT

 public:
  // Brings the window forward with `bring_to_front` (by default raise and activate).
  // Starts at once; an interval of 0 or less repeats nothing.
  TFrontChecker(QWidget* form, int interval_seconds, std::function<void(QWidget*)> bring_to_front = {});

  bool IsActive() const { return timer_.isActive(); }
  int IntervalMs() const { return timer_.interval(); }
  // How many intervals have passed, and how many of them brought the window forward.
  int Ticks() const { return ticks_; }
  int BroughtToFront() const { return brought_; }

 private:
  void Step();

  QPointer<QWidget> form_;
  std::function<void(QWidget*)> bring_to_front_;
  QTimer timer_;
  int ticks_ = 0;
  int brought_ = 0;
};

}  // namespace tolvex::forms
