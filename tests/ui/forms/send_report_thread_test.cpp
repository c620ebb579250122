// The send worker: its outcome texts when the request fails in each way, progress and
// status reaching the controls on the main thread in order, and a worker that never
// waits for the main thread (so waiting for or destroying it cannot dead-lock).
#include "ui/forms/send_report_thread.h"

#include "lang/language.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"
#include "ui/controls/label.h"
#include "ui/controls/progress_bar.h"
#include "ui/controls/style/product_folder.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <stdexcept>

#include <gtest/gtest.h>

namespace tolvex::forms {
namespace {

// QApplication is needed here, not just a core application, because the tests create controls that
// are widgets. It is made once and not deleted, and its arguments are static because it keeps
// referring to them.
QApplication& App() {
  static int argc = 1;
  static char name[] = "send_report_thread_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Runs the worker to its end with the main thread in its event loop (at most 20 s), the
// way the dialog does; true when its end arrived.
bool RunToEnd(TSendReportThread& worker) {
  QEventLoop loop;
  bool completed = false;
  // Connected before Start, so that even a worker that ends at once is noticed. With loop as the
  // context object, the lambda runs on the main thread, and completed therefore needs no lock.
  QObject::connect(&worker, &QThread::finished, &loop, [&] {
    completed = true;
    loop.quit();
  });
  // If the worker hangs, this ends the loop with completed still false, and the caller's ASSERT
  // fails instead of the test run standing still.
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  worker.Start();
  loop.exec();
  return completed;
}

// The product folder holding the shipped language files, in the given locale.
struct ShippedLanguages {
  // The locale guard is set up before the body, and it stays in force until the object goes. The
  // tests declare it ahead of the worker, so the worker is destroyed first.
  explicit ShippedLanguages(const char* locale) : lc_all("LC_ALL", locale) {
    App();
    style::SetProductFolder(QStringLiteral(TOLVEX_PRODUCT_DIR));
  }
  ~ShippedLanguages() { style::SetProductFolder(QString()); }
  test::EnvGuard lc_all;
};

// The text tells the failures apart: number 3 when no request handler is set, number 2 with the
// exception's own text in brackets, and the fixed kWorkerInternalError for anything that is not a
// standard exception. In the last row that fixed text appears and not number 3, which shows that
// the defaults handler runs before the request and that its exception ends the work.
TEST(SendReportThread, EachFailureLeavesItsTextAndNoSuccess) {
  struct Case {
    const char* what;
    const char* locale;
    TNotifyEvent request;
    TNotifyEvent defaults;
    QString expected;
  };
  const TNotifyEvent raises_standard = [](TSendReportThread&) { throw std::runtime_error("disk gone"); };
  const TNotifyEvent raises_other = [](TSendReportThread&) { throw 42; };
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
    worker.SetOnReportSendRequest(c.request);
    worker.SetOnSetDefaultLocals(c.defaults);
    // The results are read only after the worker's end has arrived; without it the checks below
    // would race with the thread.
    ASSERT_TRUE(RunToEnd(worker)) << c.what;
    EXPECT_EQ(worker.ErrorMessage(), c.expected) << c.what;
    EXPECT_FALSE(worker.Success()) << c.what;
    // An ended worker holds no language object any more, and GetMessage then gives an empty text.
    // The error message survives because it was stored as finished text during the run.
    EXPECT_EQ(worker.Lang(), nullptr) << c.what;
    EXPECT_TRUE(worker.GetMessage("mgsIntError3").empty()) << c.what;
  }
}

// The folder has no language file and no handler supplies defaults, so the message for the missing
// request handler has to come from the code itself.
TEST(SendReportThread, WithoutAnyLanguageTextTheBuiltInTextIsShown) {
  App();
  test::TempDir empty_product;  // no "Languages" folder, no defaults handler
  style::SetProductFolder(empty_product.Path());
  TSendReportThread worker;
  ASSERT_TRUE(RunToEnd(worker));
  style::SetProductFolder(QString());
  EXPECT_EQ(worker.ErrorMessage(), QStringLiteral("Internal error 3"));
}

TEST(SendReportThread, ProgressAndStatusReachTheControlsInTheOrderSent) {
  ShippedLanguages languages("en_US.UTF-8");
  controls::TKvProgressBar bar;
  controls::TLabel label;
  TSendReportThread worker;
  worker.SetProgressBar(&bar);
  worker.SetProgressLabel(&label);
  // The lambdas read the controls and not the signals' arguments, so each entry proves that the
  // value had been applied by then. Label and bar are the context objects, which makes the lambdas
  // run on the main thread, the only one that touches this list.
  QStringList seen;  // what the controls showed, in order, on the main thread
  QObject::connect(&worker, &TSendReportThread::ProgressTextChanged, &label, [&] { seen << label.Caption(); });
  QObject::connect(&worker, &TSendReportThread::ProgressChanged, &bar,
                   [&] { seen << QStringLiteral("%1/%2").arg(bar.GetPosition()).arg(bar.GetMax()); });
  worker.SetOnReportSendRequest([](TSendReportThread& self) {
    self.SetProgressText(self.GetMessage("msgSending"));
    // Setting the maximum adds no entry of its own to the list; it shows in the 1500/2000 that
    // follows.
    self.SetProgressMax(2000);
    self.SetProgress(1500);
    self.SetProgressText("later");
    self.SetProgress(2000);
    self.SetSuccess();
  });
  ASSERT_TRUE(RunToEnd(worker));
  EXPECT_TRUE(worker.Success());
  EXPECT_TRUE(worker.ErrorMessage().isEmpty());
  EXPECT_EQ(seen, (QStringList{QStringLiteral("Sending..."), QStringLiteral("1500/2000"), QStringLiteral("later"),
                               QStringLiteral("2000/2000")}));
}

// The wait blocks the main thread without running its event loop. If one of the setters waited for
// its value to be applied, neither thread could go on and the 20 s would run out.
TEST(SendReportThread, TheWorkerNeverWaitsForTheMainThread) {
  App();
  controls::TKvProgressBar bar;
  bar.SetMax(1000);
  controls::TLabel label;
  TSendReportThread worker;
  worker.SetProgressBar(&bar);
  worker.SetProgressLabel(&label);
  worker.SetOnReportSendRequest([](TSendReportThread& self) {
    for (int i = 1; i <= 200; ++i) self.SetProgress(i);
    self.SetProgressText("text");
  });
  worker.Start();
  // The main thread runs no events while it waits: the worker ends all the same.
  ASSERT_TRUE(worker.WaitForExNR(20000));
  // All 200 values are still queued at this point. A single processEvents then applies them in
  // order, so the bar ends at 200.
  EXPECT_EQ(bar.GetPosition(), 0) << "nothing is applied before the main thread runs its events";
  QApplication::processEvents();
  EXPECT_EQ(bar.GetPosition(), 200);
  EXPECT_EQ(label.Caption(), QStringLiteral("text"));
}

// Success is set after the three progress calls, so it also shows that the handler got past them
// without a bar or a label.
TEST(SendReportThread, WithoutTargetControlsTheSettersDoNothing) {
  App();
  TSendReportThread worker;
  worker.SetOnReportSendRequest([](TSendReportThread& self) {
    self.SetProgressMax(10);
    self.SetProgress(5);
    self.SetProgressText("text");
    self.SetSuccess();
  });
  worker.Start();
  ASSERT_TRUE(worker.WaitForExNR(20000));
  EXPECT_TRUE(worker.Success());
}

// No events are processed between the calls and the checks, so a value that had been queued would
// not have arrived yet.
TEST(SendReportThread, OnTheMainThreadTheSettersApplyAtOnce) {
  App();
  controls::TKvProgressBar bar;
  controls::TLabel label;
  TSendReportThread worker;  // never started
  worker.SetProgressBar(&bar);
  worker.SetProgressLabel(&label);
  worker.SetProgressMax(40);
  worker.SetProgress(30);
  worker.SetProgressText("at once");
  EXPECT_EQ(bar.GetMax(), 40);
  EXPECT_EQ(bar.GetPosition(), 30);
  EXPECT_EQ(label.Caption(), QStringLiteral("at once"));
}

TEST(SendReportThread, DestroyingARunningWorkerWaitsForItsEnd) {
  App();
  controls::TKvProgressBar bar;
  bar.SetMax(1000);
  // Both flags are written by the worker and read by the main thread, hence atomic. They are
  // declared before the worker, so they outlive the handler that refers to them.
  std::atomic<bool> started{false};
  std::atomic<bool> ended{false};
  auto worker = std::make_unique<TSendReportThread>();
  worker->SetProgressBar(&bar);
  worker->SetOnReportSendRequest([&](TSendReportThread& self) {
    started = true;
    for (int i = 1; i <= 200; ++i) self.SetProgress(i);
    ended = true;
  });
  // The loop after this waits until the handler is running; otherwise the worker could be
  // destroyed before it had begun, and the test would not cover a running one.
  worker->Start();
  while (!started) QThread::yieldCurrentThread();
  // The destructor has to block until the handler is done, which is why ended must be true right
  // after it.
  worker.reset();  // no events served meanwhile: the worker ends on its own
  EXPECT_TRUE(ended);
  // The queued values outlast the worker object and are applied now.
  QApplication::processEvents();
  EXPECT_EQ(bar.GetPosition(), 200) << "the values sent before the end still arrive, in order";
}

// The request is made before the worker starts, and starting must not clear it. The handler still
// runs, as the flag it sets shows: cancelling stops nothing by itself, so a handler has to ask
// GetCancelled.
TEST(SendReportThread, ACancelRequestStaysSet) {
  App();
  TSendReportThread worker;
  EXPECT_FALSE(worker.GetCancelled());
  worker.CancelOperation();
  std::atomic<bool> seen_by_worker{false};
  worker.SetOnReportSendRequest([&](TSendReportThread& self) { seen_by_worker = self.GetCancelled(); });
  ASSERT_TRUE(RunToEnd(worker));
  EXPECT_TRUE(seen_by_worker);
  EXPECT_TRUE(worker.GetCancelled());
}

}  // namespace
}  // namespace tolvex::forms
