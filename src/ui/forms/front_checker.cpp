/*
 * A repeating timer hands the form to a replaceable callback; the form is held by a QPointer,
 * which turns null when the form is deleted.
 */
#include "ui/forms/front_checker.h"

#include <QCoreApplication>

namespace tolvex::forms {

TFrontChecker::TFrontChecker(QWidget* form, int interval_seconds, std::function<void(QWidget*)> bring_to_front)
    : form_(form), bring_to_front_(std::move(bring_to_front)) {
  if (!bring_to_front_) {
    bring_to_front_ = [](QWidget* widget) {
      widget->raise();
      widget->activateWindow();
    };
  }
  connect(&timer_, &QTimer::timeout, this, &TFrontChecker::Step);
  if (interval_seconds > 0) timer_.start(interval_seconds * 1000);
}

void TFrontChecker::Step() {
  // Counted before the checks, so a skipped interval raises ticks_ but not brought_.
  ++ticks_;
  if (QCoreApplication::closingDown()) return;
  QWidget* form = form_.data();
  if (!form || !form->isVisible()) return;
  bring_to_front_(form);
  ++brought_;
}

}  // namespace tolvex::forms
