// The worker-thread base: the interruptible sleep, the waits on the "done" event and
// the handle closing.
#include "ui/forms/thread_ex.h"

#include "host/log.h"
#include "support/log_file.h"
#include "support/registry_fixture.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace tolvex::forms {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The second call finds 0 in the variable and must leave no trace line, so the filtered log holds
// one entry, the number from the first call.
TEST(CloseAndZeroHandle, ClosesOnceAndWritesOneTraceLine) {
  test::TempDir logs;
  test::LoggingOnMachine logging(logs.Path());
  host::ApplyLoggingSwitchFromRegistry();
  std::atomic<THandle> variable{4711};
  CloseAndZeroHandle(variable);
  EXPECT_EQ(variable.load(), 0);
  CloseAndZeroHandle(variable);
  // Logging goes off only after both calls, so a line from the second one would have been recorded
  // and would break the comparison.
  host::SetLoggingEnabled(false, false);
  EXPECT_EQ(logging.Entries().filter(QStringLiteral("CloseAndZeroHandle")),
            QStringList{QStringLiteral("CloseAndZeroHandle 4711")})
      << logging.Entries().join(u'\n').toStdString();
}

// A thread whose body sleeps once and records how the sleep ended.
class SleepyThread : public TThreadEx {
 public:
  explicit SleepyThread(uint32_t sleep_ms) : TThreadEx(QStringLiteral("SleepyThread")), sleep_ms_(sleep_ms) {}
  // The stop belongs in this destructor: by the time the base destructor runs, promise_ is gone,
  // and a body still sleeping would then set a value on a destroyed object.
  ~SleepyThread() override { TerminateAndWait(); }
  // A promise hands out its future once and throws on a second request, so a test calls this a
  // single time and keeps the result.
  std::future<bool> result() { return promise_.get_future(); }
  std::atomic<bool> entered{false};

 protected:
  void DoExecute() override {
    // Set before the sleep begins, so it does not show that the body is sleeping;
    // WaitUntilSleeping polls Sleeping() for that.
    entered = true;
    promise_.set_value(SleepEx(sleep_ms_));
  }

 private:
  const uint32_t sleep_ms_;
  std::promise<bool> promise_;
};

// Waits until the body is inside its SleepEx.
void WaitUntilSleeping(SleepyThread& thread) {
  while (!thread.Sleeping()) std::this_thread::yield();
}

// Each block has its own thread, since the promise can be fulfilled once. The 60000 ms sleeps far
// outlast the 5 s wait, so a ready result there comes from Terminate or WakeUp and not from the
// time-out.
TEST(SleepEx, EndsFalseOnTerminateTrueOnTimeOutAndOnWakeUp) {
  {
    SleepyThread thread(60000);
    auto result = thread.result();
    thread.Start();
    WaitUntilSleeping(thread);
    const auto start = Clock::now();
    thread.Terminate();
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(result.get());
    EXPECT_LT(MsSince(start), 2000);
    EXPECT_TRUE(thread.Terminated());
  }
  {
    // Nobody interrupts this sleep: it runs out after 30 ms and counts as true, with the thread
    // not marked terminated.
    SleepyThread thread(30);
    auto result = thread.result();
    thread.Start();
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(result.get());
    EXPECT_FALSE(thread.Terminated());
  }
  {
    SleepyThread thread(60000);
    auto result = thread.result();
    thread.Start();
    WaitUntilSleeping(thread);
    thread.WakeUp();
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(result.get());
  }
}

TEST(SleepEx, AWakeUpWhileNotSleepingIsDropped) {
  SleepyThread thread(150);
  auto result = thread.result();
  thread.WakeUp();  // before the body sleeps: dropped
  // Taken before Start, so the time the thread needs to start can only lengthen the measured span.
  // The 140 ms bound leaves 10 ms of tolerance below the 150 ms sleep.
  const auto start = Clock::now();
  thread.Start();
  ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(result.get());
  EXPECT_GE(MsSince(start), 140) << "the early wake-up shortened the sleep";
}

TEST(SleepEx, DestroyingAThreadThatSleepsForeverEndsTheSleepAtOnce) {
  const auto start = Clock::now();
  {
    SleepyThread thread(kInfinite);
    thread.Start();
    WaitUntilSleeping(thread);
  }
  EXPECT_LT(MsSince(start), 5000);
}

// A body that runs until released, optionally ending with an exception.
class GatedThread : public TThreadEx {
 public:
  explicit GatedThread(bool raise = false) : TThreadEx(QStringLiteral("GatedThread")), raise_(raise) {}
  ~GatedThread() override {
    // Release must come first: the body blocks on the future, which only the promise can end, so
    // waiting for the thread without it would not return.
    Release();
    TerminateAndWait();
  }
  void Release() { release_.set_value_once(); }
  std::atomic<bool> entered{false};

 protected:
  void DoExecute() override {
    entered = true;
    release_.future.wait();
    if (raise_) throw std::runtime_error("body failed");
  }

 private:
  // Lets a test and then the destructor both release the body; a plain second set_value would
  // throw. The future is initialised from the promise, so the promise has to stay declared before
  // it.
  struct Once {
    std::promise<void> promise;
    std::shared_future<void> future = promise.get_future().share();
    std::once_flag flag;
    void set_value_once() {
      std::call_once(flag, [this] { promise.set_value(); });
    }
  };
  const bool raise_;
  Once release_;
};

TEST(WaitForEx, ReturnsAtOnceWhenNotRunningWhereWaitForExNRWaitsForDone) {
  GatedThread thread;
  // An infinite wait is used on purpose: if this call waited for the done event, the test would
  // hang here.
  EXPECT_TRUE(thread.WaitForEx(kInfinite)) << "not started: not running";
  EXPECT_FALSE(thread.WaitForExNR(30)) << "the body has not finished";
  thread.Start();
  const auto start = Clock::now();
  while (!thread.Running() && MsSince(start) < 5000) std::this_thread::sleep_for(1ms);
  // The body must be running before the next check, because WaitForEx returns true for a thread
  // that is not running yet.
  ASSERT_TRUE(thread.Running());
  EXPECT_FALSE(thread.WaitForEx(30));
  thread.Release();
  EXPECT_TRUE(thread.WaitForEx(5000));
  EXPECT_TRUE(thread.WaitForExNR(5000));
  EXPECT_FALSE(thread.Running());
}

TEST(ThreadEx, ABodyThatRaisesStillSetsDoneClearsRunningAndKeepsTheException) {
  GatedThread thread(true);
  thread.Start();
  thread.Release();
  // WaitForExNR is needed here, as WaitForEx could return true before the thread has begun to run.
  ASSERT_TRUE(thread.WaitForExNR(5000));
  EXPECT_FALSE(thread.Running());
  ASSERT_TRUE(thread.wait(QDeadlineTimer(5000)));
  ASSERT_TRUE(thread.FatalException());
  EXPECT_THROW(std::rethrow_exception(thread.FatalException()), std::runtime_error);
}

TEST(ThreadEx, DestroyingClosesTheThreeEventsOnce) {
  test::TempDir logs;
  test::LoggingOnMachine logging(logs.Path());
  host::ApplyLoggingSwitchFromRegistry();
  THandle done = 0;
  {
    GatedThread thread;
    // Read while the object still exists. The expected lines are computed from it, so the three
    // events must get neighbouring numbers: with done at 8, the log names 9, 7 and then 8.
    done = thread.DoneEvent();
    thread.Start();
  }
  host::SetLoggingEnabled(false, false);
  const QStringList entries = logging.Entries();
  // The wake-up, stop and done events, in that order: three lines, no more.
  EXPECT_EQ(entries.filter(QStringLiteral("CloseAndZeroHandle ")),
            (QStringList{QStringLiteral("CloseAndZeroHandle %1").arg(done + 1),
                         QStringLiteral("CloseAndZeroHandle %1").arg(done - 1),
                         QStringLiteral("CloseAndZeroHandle %1").arg(done)}))
      << entries.join(u'\n').toStdString();
}

}  // namespace
}  // namespace tolvex::forms
