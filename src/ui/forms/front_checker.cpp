#include "ui/forms/front_checker.h"

#include <QCoreApplication>

namespace tolvex::forms {

TFrontChecker::TFrontChecker(QWidget* form, int interval_seconds, std::function<void(QWidget*)> bring_to_front)
    : TThreadEx(QStringLiteral("TFrontChecker")),
      form_(form),
      interval_ms_(static_cast<uint32_t>(interval_seconds > 0 ? interval_seconds : 0) * 1000u),
      bring_to_front_(std::move(bring_to_front)) {
  if (!bring_to_front_) {
    bring_to_front_ = [](QWidget* widget) {
      widget->raise();
      widget->activateWindow();
    };
  }
  Start();
}

TFrontChecker::~TFrontChecker() {
  // A step still queued must not touch a window that is going away with its checker.
  form_.clear();
  TerminateAndWait();
}

void TFrontChecker::DoExecute() {
  if (interval_ms_ == 0) return;  // no interval: nothing to repeat
  while (SleepEx(interval_ms_)) {
    if (Terminated()) break;
    SynchronizeEx([this] { Step(); });
  }
}

void TFrontChecker::Step() {
  if (QCoreApplication::closingDown()) return;
  QWidget* form = form_.data();
  if (!form || !form->isVisible()) return;
  bring_to_front_(form);
  ++brought_;
}

}  // namespace tolvex::forms
