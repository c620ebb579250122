// The event holder's dialog handlers with a real send worker and the real pipeline: a
// live stand-in for the crashed process, the HTTPS collector on loopback, and the texts
// the worker leaves for the dialog in each outcome.
#include "app/events_container.h"

#include "lang/language.h"
#include "report/pipeline_messages.h"
#include "support/env_guard.h"
#include "support/log_file.h"
#include "support/pipeline_support.h"
#include "support/test_scrambler.h"
#include "support/upload_peers.h"
#include "ui/controls/progress_bar.h"
#include "ui/controls/style/product_folder.h"
#include "ui/forms/send_report_thread.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDynamicPropertyChangeEvent>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace tolvex::app {
namespace {

using forms::TSendReportThread;
using report::TReportData;

// Runs a real send worker through the event holder's handlers and compares what it leaves behind:
// success flag, error text, cancel flag, status texts and progress. The fixture redirects
// temporary, shared and state folders into the test's own folder. A test then starts a collector,
// points the settings at it with Environment, fills a report with Report and passes it to Send,
// which returns once the worker has finished or a time limit has passed. The last test works
// without the fixture and swaps the send handler for one that reads the installed texts back.
QApplication& App() {
  // QApplication keeps references to argc and argv, so they need static storage that lasts as long
  // as the application object.
  static int argc = 1;
  static char name[] = "events_container_dialog_test";
  static char* argv[] = {name, nullptr};
  // Created on the first call and never deleted: Qt allows one application object per process, so
  // the tests share it.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A status line that records every text it is given, and can act on one.
class StatusLine : public QWidget {
 public:
  StatusLine() {
    // Adding the dynamic property sends a change event at once, and event() below already handles
    // it here. That records an empty text, which clear() drops so the list starts with the first
    // text set from outside.
    setProperty("Caption", QString());
    texts.clear();
  }
  QStringList texts;
  // Called after the text is recorded; may stay empty.
  std::function<void(const QString&)> on_text;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "Caption") {
      // The event carries only the property's name. The new value is already stored when it
      // arrives, so it is read back from the property.
      texts << property("Caption").toString();
      if (on_text) on_text(texts.last());
    }
    return QWidget::event(event);
  }
};

// Holds copies, so it can be checked after the worker, bar and status line of Send are gone.
struct Outcome {
  bool success = false;
  QString error;
  bool cancelled = false;
  QStringList texts;
  int64_t max = 0;
  int64_t position = 0;
};

class DialogRequest : public test::PeersTest {
 protected:
  DialogRequest()
      : tmp_("TMPDIR", (dir.Path() + "tmp").toStdString()),
        all_users_("NORVA_ALLUSERS_DIR", (dir.Path() + "allusers").toStdString()),
        state_("XDG_STATE_HOME", (dir.Path() + "state").toStdString()),
        locale_("LC_ALL", "en_US.UTF-8") {
    App();
    // TMPDIR already names this folder, so it must exist before a temporary file is wanted.
    QDir().mkpath(dir.Path() + "tmp");
    style::SetProductFolder(QStringLiteral(TOLVEX_PRODUCT_DIR));
  }
  // The product folder is process-wide; without the reset the next test would inherit it.
  ~DialogRequest() override { style::SetProductFolder(QString()); }

  // A report of a live stand-in process that the dump step may end.
  TReportData Report() {
    // Sleeps for 120 s, longer than the 60 s Send waits, so the process does not end by itself
    // during a pass. A further call replaces the child held by the fixture.
    target_ = std::make_unique<test::Child>(QStringList{QStringLiteral("/bin/sleep"), QStringLiteral("120")});
    TReportData r;
    // On Linux the main thread's id equals the process id.
    r.ProcessID = r.ThreadID = static_cast<uint32_t>(target_->Pid());
    r.FileName = (dir.Path() + "tmp/kvCrReps/report.kvrep").toStdString();
    r.ExeName = "/opt/sample/sample_product";
    // The daily limit case depends on this value and on the file name in ExeName: 11 is the
    // 0000000B in its section name sample_product_0000000B.
    r.ExCode = 11;
    r.EMail = "someone@example.org";
    return r;
  }

  // Runs a worker wired to the event holder as the dialog does, with the main thread in
  // its event loop, and returns what the dialog would read.
  Outcome Send(TReportData& report, bool cancel_first = false, bool cancel_when_sending = false) {
    // The holder, bar and status line are declared before the worker because it uses them; they
    // are destroyed after it.
    TEventsContainerScope holder;
    controls::TKvProgressBar bar;
    StatusLine status;
    Outcome outcome;
    {
      // The inner scope destroys the worker before the widgets are read, so its own results must
      // be copied out inside.
      TSendReportThread worker;
      worker.SetProgressBar(&bar);
      worker.SetProgressLabel(&status);
      worker.SetReportData(&report);
      worker.SetOnReportSendRequest(forms::ReportSendRequestEvent(EventsContainer()));
      worker.SetOnSetDefaultLocals(forms::SetDefaultLocalsEvent(EventsContainer()));
      // Set before Start, so the worker sees the cancel from its very first check.
      if (cancel_first) worker.CancelOperation();
      if (cancel_when_sending) {
        status.on_text = [&worker](const QString& text) {
          // Compares with the English text, so this works only under an English locale.
          if (text == QLatin1String("Sending...")) worker.CancelOperation();
        };
      }
      QEventLoop loop;
      bool completed = false;
      // With the loop as context, the slot runs in the main thread. A worker that finishes before
      // exec() is not missed, as the queued call waits for the loop.
      QObject::connect(&worker, &QThread::finished, &loop, [&] {
        completed = true;
        loop.quit();
      });
      // Ends the wait if the worker hangs; completed then stays false and the check after the loop
      // reports it.
      QTimer::singleShot(60000, &loop, &QEventLoop::quit);
      worker.Start();
      loop.exec();
      EXPECT_TRUE(completed);
      outcome.success = worker.Success();
      outcome.error = worker.ErrorMessage();
      outcome.cancelled = worker.GetCancelled();
    }
    outcome.texts = status.texts;
    outcome.max = bar.GetMax();
    outcome.position = bar.GetPosition();
    return outcome;
  }

  // The settings that point the upload at the collector, with a made-up archive password.
  std::unique_ptr<test::UploadEnvironment> Environment(const test::Collector& collector) {
    // The collector's port is known only once it runs, so the collector must be created first. The
    // caller keeps the returned object through the pass and reads the trace from its Log().
    auto env = std::make_unique<test::UploadEnvironment>(dir.Path(), Server(collector.port()), certs_->ca);
    env->SetTolvexSetting(QStringLiteral("ArchivePassword"),
                          test::ScrambleForTest(QString::fromLatin1(test::kMadeUpArchivePassword)));
    return env;
  }
  static QString Server(uint16_t port) { return QStringLiteral("localhost:%1").arg(port); }

  // The base class's dir is constructed before these guards, so their values can be built from its
  // path.
  test::EnvGuard tmp_, all_users_, state_, locale_;
  std::unique_ptr<test::Child> target_;
};

TEST_F(DialogRequest, ASentReportLeavesSuccessAfterThePreparingAndSendingTexts) {
  test::Collector collector(dir.File(QStringLiteral("out")), Options());
  const auto env = Environment(collector);
  TReportData report = Report();
  const Outcome outcome = Send(report);
  EXPECT_TRUE(outcome.success) << env->Log().join('\n').toStdString();
  EXPECT_TRUE(outcome.error.isEmpty());
  // Compares the whole list, so a repeated, missing or reordered text fails as well.
  EXPECT_EQ(outcome.texts, (QStringList{QStringLiteral("Preparing report..."), QStringLiteral("Sending...")}));
  EXPECT_GT(outcome.max, 0);
  EXPECT_GT(outcome.position, 0);
  EXPECT_EQ(collector.Received(), 1);
}

TEST_F(DialogRequest, EachFailedPassLeavesTheTextOfItsResult) {
  test::Collector refusing(dir.File(QStringLiteral("out")), Options(QStringLiteral("500")));
  const auto env = Environment(refusing);
  const struct {
    const char* what;
    const char* locale;
    // Damages the report or prepares the folder before the pass. Empty when nothing needs
    // changing, and tested before the call because calling an empty std::function throws.
    std::function<void(TReportData&, const QString& folder)> change;
    QString expected;
  } cases[] = {
      {"the collector refuses",
       "en_US.UTF-8",
       {},
       QString::fromStdString(report::PipelineDefaultMessage("msgMakeDumpError11"))},
      {"no process", "en_US.UTF-8", [](TReportData& r, const QString&) { r.ProcessID = 0; }, "Invalid ProcessID"},
      {"no process, German", "de_DE.UTF-8", [](TReportData& r, const QString&) { r.ProcessID = 0; },
       QString::fromUtf8("Ung\xC3\xBCltige ProcessID")},
      {"no thread", "en_US.UTF-8", [](TReportData& r, const QString&) { r.ThreadID = 0; }, "Invalid ThreadID"},
      {"the daily limit", "en_US.UTF-8",
       [](TReportData&, const QString& folder) {
         // Seconds from 1970-01-01 to the start of the current date, counted in whole days:
         // 1970-01-02 would give 86400.
         const qint64 today = QDate(1970, 1, 1).daysTo(QDate::currentDate()) * 86400;
         QDir().mkpath(folder + "allusers/Norvalis");
         // A count of 20 for today uses up the limit for this program and code. The file stays
         // behind, so a sending case placed after this one would meet the limit too.
         test::WriteFileBytes(
             folder + "allusers/Norvalis/KvExceptions_sample_product.ini",
             QStringLiteral("[sample_product_0000000B]\r\nDate=%1\r\nCount=20\r\n").arg(today).toUtf8());
       },
       QString::fromStdString(report::PipelineDefaultMessage("msgMakeDumpError10"))},
  };
  for (const auto& c : cases) {
    // Set anew for each case and before the worker starts, since the expected text depends on the
    // language.
    test::EnvGuard locale("LC_ALL", c.locale);
    // Each case gets its own process, as the dump step may have ended the previous one.
    TReportData report = Report();
    if (c.change) c.change(report, dir.Path());
    const Outcome outcome = Send(report);
    EXPECT_FALSE(outcome.success) << c.what;
    EXPECT_EQ(outcome.error, c.expected) << c.what;
    EXPECT_FALSE(outcome.cancelled) << c.what;
  }
  // Of the five cases only the first gets as far as the collector; the others fail before any
  // upload.
  EXPECT_EQ(refusing.Received(), 1);
}

TEST_F(DialogRequest, ACancelBeforeTheFirstCheckStopsThePassAndStaysSet) {
  test::Collector collector(dir.File(QStringLiteral("out")), Options());
  const auto env = Environment(collector);
  TReportData report = Report();
  const Outcome outcome = Send(report, /*cancel_first=*/true);
  EXPECT_FALSE(outcome.success);
  EXPECT_TRUE(outcome.cancelled);
  // The first text appears even though the cancel was set before the start; the pass stops before
  // "Sending...".
  EXPECT_EQ(outcome.texts, QStringList{QStringLiteral("Preparing report...")});
  EXPECT_GE(test::FindEntry(env->Log(), QStringLiteral("PrepareAndSendReport: Result = 100")), 0);
  EXPECT_EQ(collector.Received(), 0);
}

TEST_F(DialogRequest, ACancelDuringTheUploadBreaksTheConnection) {
  // The collector reads the request head and then nothing more: only a cancel ends it.
  test::Collector silent(dir.File(QStringLiteral("out")), Options(QStringLiteral("silence")));
  const auto env = Environment(silent);
  TReportData report = Report();
  const Outcome outcome = Send(report, false, /*cancel_when_sending=*/true);
  EXPECT_FALSE(outcome.success);
  EXPECT_TRUE(outcome.cancelled);
  // The same text as for a collector that refuses, so only the cancelled flag tells the two
  // outcomes apart.
  EXPECT_EQ(outcome.error, QString::fromStdString(report::PipelineDefaultMessage("msgMakeDumpError11")));
  // The cancel reaches the worker as soon as the status line shows "Sending...", which no
  // longer holds the worker back: the request head may be out by then, never a part.
  for (const QString& request : silent.Requests())
    EXPECT_TRUE(QDir(request).entryList({QStringLiteral("part-*")}, QDir::Files).isEmpty()) << request.toStdString();
  EXPECT_TRUE(env->Log().join('\n').contains(QStringLiteral("Connection closed by a cancel request")));
}

TEST(EventsContainerDialog, BuiltInTextsAreInstalledOnlyInASendWorkersLanguage) {
  App();
  test::TempDir no_languages;  // the language file cannot replace them
  style::SetProductFolder(no_languages.Path());
  TEventsContainer holder;
  // Never started, so it has no language object for SetDefLocals to fill.
  TSendReportThread idle;
  holder.SetDefLocals(idle);  // no language object yet: nothing happens

  TSendReportThread worker;
  QStringList seen;
  worker.SetOnSetDefaultLocals(forms::SetDefaultLocalsEvent(&holder));
  // Takes the place of the real send step, so nothing is dumped or uploaded. It reads each text by
  // its id, in table order.
  worker.SetOnReportSendRequest([&seen](TSendReportThread& self) {
    for (const report::TPipelineMessage& m : report::PipelineDefaultMessages())
      seen << self.Lang()->GetMessage(QString::fromUtf8(m.id), false, false);
  });
  worker.Start();
  // The list filled by the handler may be read only after this wait succeeds.
  ASSERT_TRUE(worker.WaitForExNR(20000));
  style::SetProductFolder(QString());
  // Written out instead of taken from the table, so a changed wording or order there fails the
  // test. The long limit text is two adjacent literals forming one entry.
  const QStringList expected = {
      "Internal error 2",
      "Internal error 3",
      "Unknown error",
      "Failed to open process",
      "Failed to set debug priviledge",
      "Invalid file name",
      "Invalid ThreadID",
      "Invalid ProcessID",
      "Call to MiniDumpWriteDump failed",
      "Failed to save extra data to report",
      "Failed to compress report",
      "Too many same reports today. System allows to send only 20 reports with same error code per day. In most "
      "cases, this is more than enough to fix the issue",
      "Sending report failed. Please check your internet connection settings or contact support",
      "Preparing report...",
      "Sending...",
  };
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace tolvex::app
