// The thread that moves the stripes of an animated progress bar. It never paints: every
// 10 ms it advances the bar's phase under the bar's lock and posts the bar a repaint
// request, which the user-interface thread handles.
#pragma once

#include <QEvent>
#include <QThread>

#include <atomic>

namespace tolvex::controls {

class TKvProgressBar;

// The event type of a posted repaint request (the control repaints when it arrives).
QEvent::Type AnimationInvalidateEvent();

class TAnimateThread : public QThread {
  Q_OBJECT

 public:
  // The bar is not owned; it must stop (and delete) the thread before it goes away.
  explicit TAnimateThread(TKvProgressBar* progress_bar);

  // Called by the bar when it has handled a posted request, so the next one may be
  // posted. Requests do not pile up while the user-interface thread is busy.
  void RepaintHandled() { pending_.store(false); }

 protected:
  void run() override;

 private:
  TKvProgressBar* Progressbar;
  std::atomic<bool> pending_{false};
};

}  // namespace tolvex::controls
