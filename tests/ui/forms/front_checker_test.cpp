// The bring-to-front timer: it brings a shown window forward on the GUI thread at its
// interval, never a hidden or destroyed one.
#include "ui/forms/front_checker.h"

#include <QApplication>
#include <QTest>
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

// Runs the event loop until `done` (bounded by a generous limit).
template <typename Done>
bool SpinUntil(Done done) {
  return QTest::qWaitFor(done, 30000);
}

TEST(FrontChecker, BringsAShownWindowForwardOnTheGuiThreadAtItsInterval) {
  App();
  QWidget window;
  window.show();
  int calls = 0;
  bool on_main = false;
  auto checker = std::make_unique<TFrontChecker>(&window, 1, [&](QWidget* form) {
    on_main = QThread::currentThread() == App().thread();
    EXPECT_EQ(form, &window);
    ++calls;
  });
  EXPECT_EQ(checker->IntervalMs(), 1000) << "one interval is one second";
  ASSERT_TRUE(SpinUntil([&] { return calls >= 2; }));
  EXPECT_TRUE(on_main);
  EXPECT_EQ(checker->BroughtToFront(), calls);
  EXPECT_EQ(checker->Ticks(), calls);
  EXPECT_FALSE(TFrontChecker(&window, 0).IsActive()) << "no interval: nothing repeats";
}

TEST(FrontChecker, LeavesHiddenAndDestroyedWindowsAlone) {
  App();
  auto window = std::make_unique<QWidget>();  // never shown
  int calls = 0;
  TFrontChecker checker(window.get(), 1, [&](QWidget*) { ++calls; });
  ASSERT_TRUE(SpinUntil([&] { return checker.Ticks() >= 1; }));
  EXPECT_EQ(calls, 0);
  window.reset();
  ASSERT_TRUE(SpinUntil([&] { return checker.Ticks() >= 2; }));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(checker.IsActive());
}

}  // namespace
}  // namespace tolvex::forms
