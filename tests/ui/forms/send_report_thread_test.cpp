// The send worker: its outcome texts when the request fails in each way, progress and
// status handed to the controls on the main thread, and the hand-offs that must never
// dead-lock (the main thread waiting for or destroying a worker that is handing off).
#include "ui/forms/send_report_thread.h"

#include "lang/language.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"
#include "ui/controls/label.h"
#include "ui/controls/progress_bar.h"
#include "ui/controls/style/product_folder.h"
#include "ui/forms/main_thread_call.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace tolvex::forms {
namespace {

using namespace std::chrono_literals;

QApplication& App() {
  static int argc = 1;
  static char name[] = "send_report_thread_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Runs the worker to its end with the main thread in its event loop (at most 20 s), the
// way the dialog does; true when the completion handler ran.
bool RunToEnd(TSendReportThread& worker) {
  QEventLoop loop;
  bool completed = false;
  worker.SetOnTerminate([&] {
    completed = true;
    loop.quit();
  });
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  worker.Start();
  loop.exec();
  return completed;
}

// The product folder holding the shipped language files, in the given locale.
struct ShippedLanguages {
  explicit ShippedLanguages(const char* locale) : lc_all("LC_ALL", locale) {
    App();
    style::SetProductFolder(QStringLiteral(TOLVEX_PRODUCT_DIR));
  }
  ~ShippedLanguages() { style::SetProductFolder(QString()); }
  test::EnvGuard lc_all;
};

TEST(SendReportThread, EachFailureLeavesItsTextAndNoSuccess) {
  struct Case {
    const char* what;
    const char* locale;
    TNotifyEvent request;
    TNotifyEvent defaults;
    QString expected;
  };
  const TNotifyEvent raises_standard = [](TKvThread*) { throw std::runtime_error("disk gone"); };
  const TNotifyEvent raises_other = [](TKvThread*) { throw 42; };
  const Case cases[] = {
      {"no request handler", "en_US.UTF-8", {}, {}, "Internal error 3"},
      {"no request handler, German", "de_DE.UTF-8", {}, {}, "Interner Fehler 3"},
      {"a standard exception", "en_US.UTF-8", raises_standard, {}, "Internal error 2(disk gone)"},
      {"a standard exception, French", "fr_FR.UTF-8", raises_standard, {}, "Erreur interne 2(disk gone)"},
      {"any other exception", "en_US.UTF-8", raises_other, {}, kWorkerInternalError},
      {"the defaults handler raises", "en_US.UTF-8", {}, raises_standard, kWorkerInternalError},
  };
  for (const Case& c : cases) {
    ShippedLanguages languages(c.locale);
    TSendReportThread worker;
    worker.FOnReportSendRequest = c.request;
    worker.FOnSetDefaultLocals = c.defaults;
    ASSERT_TRUE(RunToEnd(worker)) << c.what;
    EXPECT_EQ(worker.FErrorMessage, c.expected) << c.what;
    EXPECT_FALSE(worker.FSuccess) << c.what;
    EXPECT_EQ(worker.Lang(), nullptr) << c.what;
    EXPECT_TRUE(worker.GetMessage(QStringLiteral("mgsIntError3")).isEmpty()) << c.what;
  }
}

TEST(SendReportThread, WithoutAnyLanguageTextTheBuiltInTextIsShown) {
  App();
  test::TempDir empty_product;  // no "Languages" folder, no defaults handler
  style::SetProductFolder(empty_product.Path());
  TSendReportThread worker;
  ASSERT_TRUE(RunToEnd(worker));
  style::SetProductFolder(QString());
  EXPECT_EQ(worker.FErrorMessage, QStringLiteral("Internal error 3"));
}

TEST(SendReportThread, ProgressAndStatusAreAppliedOnTheMainThreadBeforeTheWorkerGoesOn) {
  ShippedLanguages languages("en_US.UTF-8");
  controls::TKvProgressBar bar;
  controls::TLabel label;
  TSendReportThread worker;
  worker.ProgressBar = &bar;
  worker.ProgressLabel = &label;
  std::vector<QString> seen;  // written on the worker thread, read after its end
  worker.FOnReportSendRequest = [&](TKvThread* sender) {
    auto* self = dynamic_cast<TSendReportThread*>(sender);
    self->SetProgressText(self->GetMessage(QStringLiteral("msgSending")));
    seen.push_back(label.Caption());
    self->SetProgressMax(2000);
    self->SetProgress(1500);
    seen.push_back(QStringLiteral("%1/%2").arg(bar.GetPosition()).arg(bar.GetMax()));
    self->FSuccess = true;
  };
  ASSERT_TRUE(RunToEnd(worker));
  EXPECT_TRUE(worker.FSuccess);
  EXPECT_TRUE(worker.FErrorMessage.isEmpty());
  EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("Sending..."), QStringLiteral("1500/2000")}));
}

TEST(SendReportThread, WithoutTargetControlsTheSettersReturnWithoutTheMainThread) {
  App();
  TSendReportThread worker;
  std::atomic<bool> done{false};
  worker.FOnReportSendRequest = [&](TKvThread* sender) {
    auto* self = dynamic_cast<TSendReportThread*>(sender);
    self->SetProgressMax(10);
    self->SetProgress(5);
    self->SetProgressText(QStringLiteral("text"));
    done = true;
  };
  worker.Start();
  // The main thread serves nothing here: a hand-off would keep the worker blocked.
  for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(done);
}

TEST(SendReportThread, OnTheMainThreadAHandOffRunsAtOnce) {
  App();
  controls::TKvProgressBar bar;
  controls::TLabel label;
  TSendReportThread worker;  // never started
  worker.ProgressBar = &bar;
  worker.ProgressLabel = &label;
  worker.SetProgressMax(40);
  worker.SetProgress(30);
  worker.SetProgressText(QStringLiteral("at once"));
  EXPECT_EQ(bar.GetMax(), 40);
  EXPECT_EQ(bar.GetPosition(), 30);
  EXPECT_EQ(label.Caption(), QStringLiteral("at once"));
}

// A worker whose request hands `count` progress values to the main thread.
void HandOffMany(TSendReportThread& worker, int count) {
  worker.FOnReportSendRequest = [count](TKvThread* sender) {
    auto* self = dynamic_cast<TSendReportThread*>(sender);
    for (int i = 1; i <= count; ++i) self->SetProgress(i);
  };
}

TEST(SendReportThread, DestroyingAWorkerBlockedInAHandOffServesItAndSkipsTheCompletionHandler) {
  App();
  controls::TKvProgressBar bar;
  bar.SetMax(1000);
  int completions = 0;
  auto worker = std::make_unique<TSendReportThread>();
  worker->ProgressBar = &bar;
  HandOffMany(*worker, 200);
  worker->SetOnTerminate([&] { ++completions; });
  worker->Start();
  std::this_thread::sleep_for(100ms);  // the worker now waits in its first hand-off
  EXPECT_EQ(bar.GetPosition(), 0);
  worker.reset();  // must serve the hand-offs, or both threads wait forever
  EXPECT_EQ(bar.GetPosition(), 200);
  QApplication::processEvents();
  EXPECT_EQ(completions, 0);
}

TEST(SendReportThread, WaitingForAWorkerThatHandsOffServesItsHandOffs) {
  App();
  controls::TKvProgressBar bar;
  bar.SetMax(1000);
  TSendReportThread worker;
  worker.ProgressBar = &bar;
  HandOffMany(worker, 100);
  worker.Start();
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(worker.WaitForExNR(20000));
  EXPECT_EQ(bar.GetPosition(), 100);
}

TEST(SendReportThread, ACancelRequestStaysSet) {
  App();
  TSendReportThread worker;
  EXPECT_FALSE(worker.GetCancelled());
  worker.CancelOperation();
  std::atomic<bool> seen_by_worker{false};
  worker.FOnReportSendRequest = [&](TKvThread* sender) {
    seen_by_worker = dynamic_cast<TSendReportThread*>(sender)->GetCancelled();
  };
  ASSERT_TRUE(RunToEnd(worker));
  EXPECT_TRUE(seen_by_worker);
  EXPECT_TRUE(worker.GetCancelled());
}

}  // namespace
}  // namespace tolvex::forms
