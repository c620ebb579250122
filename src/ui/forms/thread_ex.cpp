/*
 * Builds a stoppable sleep and a wait for completion from flags behind one mutex and one wait
 * condition. Execute brackets the subclass's work and marks its end, and Terminate sets the stop
 * flag. Each change wakes all waiters, so every wait loop checks its own flags again. The handle
 * numbers play no part in the waiting.
 */
#include "ui/forms/thread_ex.h"

#include "host/log.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

namespace tolvex::forms {

namespace {

// The first value is 1, which leaves 0 free to mean closed.
THandle NewHandle() {
  static std::atomic<THandle> last{0};
  return ++last;
}

QDeadlineTimer Deadline(uint32_t timeout_ms) {
  return timeout_ms == kInfinite ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeout_ms);
}

}  // namespace

void CloseAndZeroHandle(std::atomic<THandle>& handle) {
  const THandle old = handle.exchange(0);
  if (old == 0) return;
  host::LogTraceFmt("CloseAndZeroHandle %d", {static_cast<long long>(old)});
}

TThreadEx::TThreadEx(QString class_name) : TKvThread(std::move(class_name)) {
  stop_handle_ = NewHandle();
  done_handle_ = NewHandle();
  wake_up_handle_ = NewHandle();
}

TThreadEx::~TThreadEx() {
  TerminateAndWait();
  CloseAndZeroHandle(wake_up_handle_);
  CloseAndZeroHandle(stop_handle_);
  CloseAndZeroHandle(done_handle_);
}

void TThreadEx::Execute() {
  SetRunning(true);
  // Running is cleared before done_ is set, so whoever sees the done event also finds Running
  // false.
  auto finish = [this] {
    SetRunning(false);
    QMutexLocker guard(&lock_);
    done_ = true;
    changed_.wakeAll();
  };
  try {
    DoExecute();
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TThreadEx::Terminate() {
  {
    QMutexLocker guard(&lock_);
    stop_ = true;
    changed_.wakeAll();
  }
  TKvThread::Terminate();
}

bool TThreadEx::Terminated() const {
  QMutexLocker guard(&lock_);
  return stop_;
}

// A wake-up and a time-out both give true. The stop flag is not reset, so once it is set each
// later call returns false without waiting.
bool TThreadEx::SleepEx(uint32_t milliseconds) {
  QMutexLocker guard(&lock_);
  sleeping_ = true;
  const QDeadlineTimer deadline = Deadline(milliseconds);
  while (!stop_ && !wake_up_) {
    if (!changed_.wait(&lock_, deadline)) break;
  }
  const bool stopped = stop_;
  wake_up_ = false;
  sleeping_ = false;
  return !stopped;
}

void TThreadEx::WakeUp() {
  QMutexLocker guard(&lock_);
  // Without this check a wake-up sent too early would stay set and cut the next sleep short.
  if (!sleeping_) return;
  wake_up_ = true;
  changed_.wakeAll();
}

bool TThreadEx::Sleeping() const {
  QMutexLocker guard(&lock_);
  return sleeping_;
}

bool TThreadEx::WaitForDone(uint32_t timeout_ms) {
  QMutexLocker guard(&lock_);
  const QDeadlineTimer deadline = Deadline(timeout_ms);
  while (!done_) {
    if (!changed_.wait(&lock_, deadline)) break;
  }
  return done_;
}

// Also true at once when the thread has not yet entered Execute; WaitForExNR waits in that case.
bool TThreadEx::WaitForEx(uint32_t timeout_ms) { return !Running() || WaitForDone(timeout_ms); }

bool TThreadEx::WaitForExNR(uint32_t timeout_ms) { return WaitForDone(timeout_ms); }

void TThreadEx::SetThreadName(const QString& name) {
  if (isRunning() && currentThread() == this)
    NameThreadForDebugger(pthread_self(), name);
  else
    setObjectName(name);
}

}  // namespace tolvex::forms
