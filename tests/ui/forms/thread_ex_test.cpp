// The worker-thread base: manual-reset events with handle values, the interruptible
// sleep, the waits on the "done" event and the handle closing.
#include "ui/forms/thread_ex.h"

#include "host/log.h"
#include "support/log_file.h"
#include "support/registry_fixture.h"
#include "support/temp_dir.h"

#include <QCoreApplication>

#include <fcntl.h>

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

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(ManualResetEvent, StaysSetUntilResetAndOneWaitWatchesTwoEvents) {
  THandle a = CreateManualResetEvent();
  THandle b = CreateManualResetEvent();
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(WaitForEvents({a, b}, 0), kWaitTimeout);
  ASSERT_TRUE(SetEventHandle(b));
  ASSERT_TRUE(SetEventHandle(b));  // setting twice is still one set state
  EXPECT_EQ(WaitForEvents({a, b}, kInfinite), 1);
  EXPECT_EQ(WaitForEvents({a, b}, kInfinite), 1) << "a wait does not consume the event";
  ASSERT_TRUE(ResetEventHandle(b));
  EXPECT_FALSE(IsEventSet(b));
  EXPECT_TRUE(ResetEventHandle(b)) << "resetting an event that is not set is fine";
  SetEventHandle(a);
  SetEventHandle(b);
  EXPECT_EQ(WaitForEvents({a, b}, 0), 0) << "the first set event in the list wins";
  EXPECT_EQ(WaitForEvents({a, 0}, 0), kWaitFailed);
  EXPECT_FALSE(SetEventHandle(0));

  const auto start = Clock::now();
  ResetEventHandle(a);
  ResetEventHandle(b);
  EXPECT_EQ(WaitForEvents({a, b}, 50), kWaitTimeout);
  EXPECT_GE(MsSince(start), 45);
  std::atomic<THandle> va{a}, vb{b};
  CloseAndZeroHandle(va);
  CloseAndZeroHandle(vb);
}

TEST(CloseAndZeroHandle, ClosesOnceAndWritesOneTraceLine) {
  test::TempDir logs;
  test::LoggingOnMachine logging(logs.Path());
  host::ApplyLoggingSwitchFromRegistry();
  const THandle event = CreateManualResetEvent();
  std::atomic<THandle> variable{event};
  CloseAndZeroHandle(variable);
  EXPECT_EQ(variable.load(), 0);
  EXPECT_FALSE(IsOpen(event));
  // A descriptor reusing the number must survive the second call.
  const THandle reused = CreateManualResetEvent();
  CloseAndZeroHandle(variable);
  EXPECT_TRUE(IsOpen(reused));
  host::SetLoggingEnabled(false, false);
  EXPECT_EQ(logging.Entries().count(QStringLiteral("CloseAndZeroHandle %1").arg(event)), 1)
      << logging.Entries().join(u'\n').toStdString();
  std::atomic<THandle> r{reused};
  CloseAndZeroHandle(r);
}

// A thread whose body sleeps once and records how the sleep ended.
class SleepyThread : public TThreadEx {
 public:
  explicit SleepyThread(uint32_t sleep_ms) : TThreadEx(QStringLiteral("SleepyThread")), sleep_ms_(sleep_ms) {}
  ~SleepyThread() override { TerminateAndWait(); }
  std::future<bool> result() { return promise_.get_future(); }
  std::atomic<bool> entered{false};

 protected:
  void DoExecute() override {
    entered = true;
    promise_.set_value(SleepEx(sleep_ms_));
  }

 private:
  const uint32_t sleep_ms_;
  std::promise<bool> promise_;
};

void WaitUntilSleeping(SleepyThread& thread) {
  const auto start = Clock::now();
  while (!thread.entered && MsSince(start) < 5000) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(20ms);  // into the wait
}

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
  EXPECT_TRUE(thread.WaitForEx(kInfinite)) << "not started: not running";
  EXPECT_FALSE(thread.WaitForExNR(30)) << "the body has not finished";
  thread.Start();
  const auto start = Clock::now();
  while (!thread.Running() && MsSince(start) < 5000) std::this_thread::sleep_for(1ms);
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
  ASSERT_TRUE(thread.WaitForExNR(5000));
  EXPECT_FALSE(thread.Running());
  const auto start = Clock::now();
  while (!thread.Finished() && MsSince(start) < 5000) std::this_thread::sleep_for(1ms);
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
    done = thread.DoneEvent();
    thread.Start();
  }
  host::SetLoggingEnabled(false, false);
  const QStringList entries = logging.Entries();
  EXPECT_EQ(entries.filter(QStringLiteral("CloseAndZeroHandle ")).size(), 4)
      << entries.join(u'\n').toStdString();  // three events + the end event
  EXPECT_EQ(entries.count(QStringLiteral("CloseAndZeroHandle %1").arg(done)), 1) << entries.join(u'\n').toStdString();
}

}  // namespace
}  // namespace tolvex::forms
