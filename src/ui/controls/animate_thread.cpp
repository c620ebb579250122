/*
 * Steps the bar's marquee from a worker thread until interruption is requested, and wakes the bar
 * through Qt's event queue.
 */
#include "ui/controls/animate_thread.h"

#include "ui/controls/progress_bar.h"

#include <QCoreApplication>

namespace tolvex::controls {

QEvent::Type AnimationInvalidateEvent() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

TAnimateThread::TAnimateThread(TKvProgressBar* progress_bar) : Progressbar(progress_bar) {
  setObjectName(QStringLiteral("TAnimateThread"));  // the thread's name for debuggers
}

void TAnimateThread::run() {
  while (!isInterruptionRequested()) {
    QThread::msleep(10);
    Progressbar->AdvanceMarquee();
    // exchange returns the old value, so another event is posted only after RepaintHandled has
    // cleared the flag.
    if (!pending_.exchange(true)) QCoreApplication::postEvent(Progressbar, new QEvent(AnimationInvalidateEvent()));
  }
}

}  // namespace tolvex::controls
