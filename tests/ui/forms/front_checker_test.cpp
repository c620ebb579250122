// The bring-to-front thread: it brings a shown window forward through the main thread
// at its interval, never a hidden or destroyed one, and ends at once when freed.
#include "ui/forms/front_checker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

namespace tolvex::forms {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "front_checker_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Runs the event loop until `done` or the time runs out.
template <typename Done>
bool SpinUntil(Done done, int timeout_ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeout_ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

TEST(FrontChecker, BringsAShownWindowForwardOnTheMainThreadAtItsInterval) {
  App();
  QWidget window;
  window.show();
  int calls = 0;
  bool on_main = false;
  QElapsedTimer timer;
  timer.start();
  auto checker = std::make_unique<TFrontChecker>(&window, 1, [&](QWidget* form) {
    on_main = QThread::currentThread() == App().thread();
    EXPECT_EQ(form, &window);
    ++calls;
  });
  ASSERT_TRUE(SpinUntil([&] { return calls >= 2; }, 10000));
  EXPECT_GE(timer.elapsed(), 1900) << "one interval is one second";
  EXPECT_TRUE(on_main);
  EXPECT_EQ(checker->BroughtToFront(), calls);
  QElapsedTimer stop;
  stop.start();
  checker.reset();  // ends the sleep at once
  EXPECT_LT(stop.elapsed(), 900);
}

TEST(FrontChecker, LeavesHiddenAndDestroyedWindowsAlone) {
  App();
  auto window = std::make_unique<QWidget>();  // never shown
  int calls = 0;
  TFrontChecker checker(window.get(), 1, [&](QWidget*) { ++calls; });
  SpinUntil([] { return false; }, 1300);
  EXPECT_EQ(calls, 0);
  window.reset();
  SpinUntil([] { return false; }, 1200);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(checker.Running());
}

}  // namespace
}  // namespace tolvex::forms
