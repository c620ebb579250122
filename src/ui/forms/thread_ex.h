// A worker thread with a stop event, a "done" event, an interruptible sleep and an
// atomically kept running flag. Subclasses put their work into DoExecute.
//
// The three events are manual-reset events with handle values (event_handle.h).
// Destroying the object stops and waits for the thread body; a subclass whose
// DoExecute uses its own members calls TerminateAndWait first in its own destructor.
// An exception that escapes DoExecute still sets the "done" event and clears Running;
// it is logged and kept as the thread's FatalException.
// Never destroy a thread object inside its own completion handler.
#pragma once

#include "ui/forms/event_handle.h"
#include "ui/forms/kv_thread.h"

#include <atomic>

namespace tolvex::forms {

class TThreadEx : public TKvThread {
 public:
  // Creates the thread suspended, then the stop, done and wake-up events in that order.
  explicit TThreadEx(QString class_name);
  // Terminate, wait for the end of the thread body, close the wake-up, stop and done
  // events in that order.
  ~TThreadEx() override;

  // Sets the stop event (when it exists), then the platform's terminate request.
  void Terminate() override;
  // The stop event is set.
  bool Terminated() const;

  bool Running() const { return FRunning.load() != 0; }
  void SetRunning(bool value) { FRunning.exchange(value ? 1 : 0); }

  // Waits until the stop or the wake-up event is set or the time runs out; resets the
  // wake-up event afterwards. False only when the stop event ended the wait.
  bool SleepEx(uint32_t milliseconds);
  // Ends a running SleepEx early; dropped while the thread is not sleeping.
  void WakeUp();
  // When Running: waits for the done event up to the time-out; otherwise returns at once.
  // True when the body is over (or not running). On the main thread the wait serves hand-offs.
  bool WaitForEx(uint32_t timeout_ms);
  // Waits for the done event up to the time-out whether or not the body runs.
  bool WaitForExNR(uint32_t timeout_ms);
  // Names the thread for debuggers.
  void SetThreadName(const QString& name);
  THandle DoneEvent() const { return FEvDone.load(); }

 protected:
  // The subclass's work; empty here.
  virtual void DoExecute() {}
  // Terminate, then wait for the end of the thread (serving hand-offs on the main thread).
  void TerminateAndWait() {
    Terminate();
    WaitForEnd();
  }
  std::atomic<THandle> FEvStop{0};

 private:
  void Execute() final;

  std::atomic<THandle> FEvDone{0};
  std::atomic<bool> FSleeping{false};
  std::atomic<THandle> FEvWakeUp{0};
  std::atomic<int> FRunning{0};
};

}  // namespace tolvex::forms
