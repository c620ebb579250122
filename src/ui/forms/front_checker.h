// The bring-to-front thread of a window: every `interval` seconds it hands the main
// thread a step that brings the window to the foreground, until it is stopped. The step
// is skipped while the application is closing down, once the window is gone or hidden,
// and once the checker is being destroyed. Destroying the checker sets its stop event,
// which ends the sleep and the loop at once.
#pragma once

#include "ui/forms/thread_ex.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace tolvex::forms {

class TFrontChecker : public TThreadEx {
 public:
  // Brings the window forward with `bring_to_front` (by default raise and activate).
  // Starts at once.
  TFrontChecker(QWidget* form, int interval_seconds, std::function<void(QWidget*)> bring_to_front = {});
  ~TFrontChecker() override;

  // How many times the step brought the window forward (main thread).
  int BroughtToFront() const { return brought_; }

 protected:
  void DoExecute() override;

 private:
  void Step();

  QPointer<QWidget> form_;  // read and cleared on the main thread only
  const uint32_t interval_ms_;
  std::function<void(QWidget*)> bring_to_front_;
  int brought_ = 0;
};

}  // namespace tolvex::forms
