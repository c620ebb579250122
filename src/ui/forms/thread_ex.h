// A worker thread with a stop event, a "done" event, an interruptible sleep and an
// atomically kept running flag. Subclasses put their work into DoExecute.
//
// The three events are states behind one mutex and wait condition; each carries a
// handle value, unique in the process, that names it in the trace when it is closed.
// Destroying the object stops and waits for the thread body; a subclass whose
// DoExecute uses its own members calls TerminateAndWait first in its own destructor.
// An exception that escapes DoExecute still sets the "done" event and clears Running;
// it is logged and kept as the thread's FatalException.
#pragma once

#include "ui/forms/kv_thread.h"

#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>

namespace tolvex::forms {

using THandle = int64_t;

// Waits without a time limit.
inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// Exchanges the variable with 0 at once; when the old value was not 0, writes
// "CloseAndZeroHandle <value>". A second call on the same variable does nothing.
void CloseAndZeroHandle(std::atomic<THandle>& handle);

class TThreadEx : public TKvThread {
  Q_OBJECT

 public:
  // Made suspended, with the stop, done and wake-up events in that order.
  explicit TThreadEx(QString class_name);
  // Terminate, wait for the end of the thread body, close the wake-up, stop and done
  // events in that order.
  ~TThreadEx() override;

  // Sets the stop event, then the base's terminate request.
  void Terminate() override;
  // The stop event is set.
  bool Terminated() const;

  bool Running() const { return running_.load() != 0; }
  void SetRunning(bool value) { running_.exchange(value ? 1 : 0); }

  // Waits until the stop or the wake-up event is set or the time runs out; resets the
  // wake-up event afterwards. False only when the stop event ended the wait.
  bool SleepEx(uint32_t milliseconds);
  // Ends a running SleepEx early; dropped while the thread is not sleeping.
  void WakeUp();
  // True while SleepEx waits.
  bool Sleeping() const;
  // When Running: waits for the done event up to the time-out; otherwise returns at once.
  // True when the body is over (or not running).
  bool WaitForEx(uint32_t timeout_ms);
  // Waits for the done event up to the time-out whether or not the body runs.
  bool WaitForExNR(uint32_t timeout_ms);
  // Names the thread for debuggers (the running thread; before Start, its object name).
  void SetThreadName(const QString& name);
  THandle DoneEvent() const { return done_handle_.load(); }

 protected:
  // The subclass's work; empty here.
  virtual void DoExecute() {}
  // Terminate, then wait for the end of the thread.
  void TerminateAndWait() {
    Terminate();
    WaitForEnd();
  }

 private:
  void Execute() final;
  bool WaitForDone(uint32_t timeout_ms);

  mutable QMutex lock_;
  QWaitCondition changed_;
  bool stop_ = false;     // the stop event
  bool done_ = false;     // the done event
  bool wake_up_ = false;  // the wake-up event
  bool sleeping_ = false;
  std::atomic<THandle> stop_handle_{0};
  std::atomic<THandle> done_handle_{0};
  std::atomic<THandle> wake_up_handle_{0};
  std::atomic<int> running_{0};
};

}  // namespace tolvex::forms
