/*
 * Lets workers run a function on the main thread and wait for its end. SynchronizeCall queues a
 * record that lives on the caller's stack and wakes the main thread twice over: by the queue's
 * event for a poll in WaitServingHandOffs, and by a queued call for the event loop. Whichever
 * comes first drains the queue through CheckSynchronize; the other finds it empty.
 */
#include "ui/forms/main_thread_call.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace tolvex::forms {
namespace {

// Neither the record nor the method is copied: both stay valid because the caller blocks until
// done is set.
struct HandOff {
  const std::function<void()>* method = nullptr;
  std::exception_ptr error;
  bool done = false;
};

// The queue of hand-offs waiting for the main thread, and the event that says the
// queue has something (set on every push, reset before the queue is drained).
struct HandOffQueue {
  std::mutex lock;
  std::condition_variable served;
  std::deque<HandOff*> pending;
  THandle signal = CreateManualResetEvent();
};

HandOffQueue& Queue() {
  static HandOffQueue* queue = new HandOffQueue;  // lives to the end of the process
  return *queue;
}

}  // namespace

bool IsMainThread() {
  if (QCoreApplication* app = QCoreApplication::instance()) return QThread::currentThread() == app->thread();
  return ::syscall(SYS_gettid) == ::getpid();
}

void SynchronizeCall(const std::function<void()>& method) {
  if (IsMainThread()) {
    method();
    return;
  }
  HandOffQueue& queue = Queue();
  HandOff hand_off;
  hand_off.method = &method;
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.pending.push_back(&hand_off);
  }
  SetEventHandle(queue.signal);
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(
        app, [] { CheckSynchronize(); }, Qt::QueuedConnection);
  std::unique_lock<std::mutex> guard(queue.lock);
  // All callers share one condition variable, so each wakes on every served call and checks its
  // own flag.
  queue.served.wait(guard, [&] { return hand_off.done; });
  if (hand_off.error) std::rethrow_exception(hand_off.error);
}

bool CheckSynchronize() {
  if (!IsMainThread()) return false;
  HandOffQueue& queue = Queue();
  // Reset before draining: a push that comes later sets the event again, whereas a reset after the
  // last look could wipe out its signal.
  ResetEventHandle(queue.signal);
  bool ran = false;
  for (;;) {
    HandOff* hand_off = nullptr;
    {
      std::lock_guard<std::mutex> guard(queue.lock);
      if (queue.pending.empty()) break;
      hand_off = queue.pending.front();
      queue.pending.pop_front();
    }
    std::exception_ptr error;
    try {
      (*hand_off->method)();
    } catch (...) {
      error = std::current_exception();
    }
    {
      // Once done is visible the caller may return and its record is gone, so nothing below
      // touches hand_off.
      std::lock_guard<std::mutex> guard(queue.lock);
      hand_off->error = error;
      hand_off->done = true;
    }
    queue.served.notify_all();
    ran = true;
  }
  return ran;
}

bool WaitServingHandOffs(THandle event, uint32_t timeout_ms) {
  if (event <= 0) return false;
  const bool main = IsMainThread();
  const THandle signal = main ? Queue().signal : 0;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (main) CheckSynchronize();
    int remaining = PollTimeout(timeout_ms);
    if (remaining > 0) {
      const auto spent =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      // Counted from the start, so serving calls does not extend the limit: of 500 ms with 120
      // spent, 380 remain. At 0 the poll still reports an event that is already set.
      remaining = spent >= remaining ? 0 : static_cast<int>(remaining - spent);
    }
    pollfd fds[2] = {{event, POLLIN, 0}, {signal, POLLIN, 0}};
    const int n = ::poll(fds, signal > 0 ? 2 : 1, remaining);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (fds[0].revents & (POLLERR | POLLNVAL)) return false;
    if (fds[0].revents & POLLIN) return true;
    if (n == 0) return false;  // time-out
    // Only the queue's signal: serve it and wait on.
  }
}

}  // namespace tolvex::forms
