// Hand-offs to the main thread: a worker blocks until the main thread has run its call,
// and a main thread that waits for a worker keeps serving those calls, so neither can
// wait for the other forever.
#include "ui/forms/main_thread_call.h"

#include "ui/forms/thread_ex.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace tolvex::forms {
namespace {

using namespace std::chrono_literals;

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "main_thread_call_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

// A worker that hands `count` calls to the main thread, each recording where it ran.
class HandingThread : public TThreadEx {
 public:
  explicit HandingThread(int count, std::atomic<int>* ran_on_main = nullptr)
      : TThreadEx(QStringLiteral("HandingThread")), count_(count), ran_on_main_(ran_on_main ? ran_on_main : &own_) {}
  ~HandingThread() override { TerminateAndWait(); }
  std::atomic<int>& ran_on_main() { return *ran_on_main_; }
  std::atomic<int> ran_elsewhere{0};
  std::atomic<bool> error_came_back{false};
  bool raise_in_hand_off = false;

 protected:
  void DoExecute() override {
    for (int i = 0; i < count_; ++i) {
      SynchronizeEx([this] { (IsMainThread() ? *ran_on_main_ : ran_elsewhere)++; });
    }
    if (raise_in_hand_off) {
      try {
        SynchronizeEx([] { throw std::runtime_error("refused"); });
      } catch (const std::runtime_error&) {
        error_came_back = true;
      }
    }
  }

 private:
  const int count_;
  std::atomic<int> own_{0};
  std::atomic<int>* ran_on_main_;
};

TEST(HandOff, AMainThreadDestroyingABlockedWorkerServesItsHandOffsInsteadOfDeadLocking) {
  App();
  // No event loop runs here: the worker's first hand-off can only be served by the
  // destructor's wait, exactly the case where the two threads would wait for each other.
  std::atomic<int> ran_on_main{0};
  auto* thread = new HandingThread(5, &ran_on_main);
  thread->Start();
  std::this_thread::sleep_for(50ms);  // the worker is now blocked in its first hand-off
  EXPECT_EQ(ran_on_main.load(), 0);
  const auto start = std::chrono::steady_clock::now();
  delete thread;
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_EQ(ran_on_main.load(), 5);
}

TEST(HandOff, EveryHandOffRunsOnTheMainThreadAndErrorsComeBackToTheWorker) {
  App();
  HandingThread thread(3);
  thread.raise_in_hand_off = true;
  std::atomic<int> completions{0};
  bool completion_on_main = false;
  thread.SetOnTerminate([&] {
    completion_on_main = IsMainThread();
    ++completions;
  });
  thread.Start();
  EXPECT_TRUE(thread.WaitForExNR(10000));
  while (!thread.Finished()) CheckSynchronize();
  EXPECT_EQ(thread.ran_on_main().load(), 3);
  EXPECT_EQ(thread.ran_elsewhere.load(), 0);
  EXPECT_TRUE(thread.error_came_back);
  EXPECT_EQ(completions.load(), 1);
  EXPECT_TRUE(completion_on_main);
}

TEST(HandOff, TheEventLoopServesHandOffs) {
  App();
  HandingThread thread(4);
  QEventLoop loop;
  bool completed = false;
  thread.SetOnTerminate([&] {
    completed = true;
    loop.quit();
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // bound
  thread.Start();
  loop.exec();
  EXPECT_EQ(thread.ran_on_main().load(), 4);
  EXPECT_TRUE(completed);
}

TEST(HandOff, AClearedCompletionHandlerIsNotCalled) {
  App();
  HandingThread thread(1);
  bool called = false;
  thread.SetOnTerminate([&called] { called = true; });
  thread.Start();
  thread.ClearOnTerminate();  // e.g. a window that is going away
  ASSERT_TRUE(thread.WaitForExNR(10000));
  while (!thread.Finished()) CheckSynchronize();
  EXPECT_FALSE(called);
}

TEST(HandOff, AHandOffFromTheMainThreadRunsAtOnce) {
  App();
  // A blocking queued call from the GUI thread to itself would wait for itself.
  bool ran = false;
  SynchronizeCall([&ran] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(CheckSynchronize()) << "nothing was queued";
}

TEST(HandOff, AWaitOnAnotherThreadDoesNotServeHandOffs) {
  App();
  const THandle never = CreateManualResetEvent();
  std::atomic<bool> result{true};
  std::thread other([&] { result = WaitServingHandOffs(never, 20); });
  other.join();
  EXPECT_FALSE(result);
  EXPECT_TRUE(IsMainThread());
  std::atomic<THandle> h{never};
  CloseAndZeroHandle(h);
}

}  // namespace
}  // namespace tolvex::forms
