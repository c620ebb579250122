// The dialog action end to end on a real X server: a really crashing product starts
// Tolvex with the dialog, and the test uses the dialog as a person would (typing, mouse
// clicks, Enter) while an HTTPS collector on loopback receives what is sent.
// Screenshots of every case are kept in the build folder (tests/e2e/dialog-shots/).
#include "support/collector_peer.h"
#include "support/log_file.h"
#include "support/pipeline_support.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"
#include "support/xvfb_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <csignal>

namespace tolvex::test {
namespace {

const QString kProduct = QStringLiteral(TOLVEX_PRODUCT_DIR "/crashing_product");
const QString kShots = QStringLiteral(TOLVEX_BINARY_DIR "/tests/e2e/dialog-shots/");
const QString kTitle = QStringLiteral("^Application terminated$");

// Points of the 720 x 555 dialog, relative to its top-left corner.
const QPoint kSendNow(590, 508);
const QPoint kCancel(590, 498);
const QPoint kClose(691, 21);

const QString kEmail = QStringLiteral("anna.kowalska@example.org");
const QString kDescription = QStringLiteral("Grüße aus Köln — Привет, мир");

bool KilledBySigkill(const std::optional<int>& status) {
  return status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL;
}

// What a form field holds: characters outside Latin-1 become "?".
QByteArray AsFormField(const QString& text) {
  QString latin;
  for (const QChar c : text) latin += c.unicode() > 0xFF ? QChar(u'?') : c;
  return latin.toLatin1();
}

class DialogXvfbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(dir_.Path() + "tmp");
    QDir().mkpath(kShots);
    WriteRegistryFile(dir_.File("hklm.reg"), QStringLiteral("127.0.0.1:1"), QString());
  }

  QStringList Environment(const QString& lang = QStringLiteral("en_US.UTF-8")) const {
    return ProductRunEnvironment(dir_) +
           QStringList{QStringLiteral("QT_QPA_PLATFORM="), QStringLiteral("WAYLAND_DISPLAY="),
                       QStringLiteral("LC_ALL="), QStringLiteral("LC_MESSAGES="), "LANG=" + lang} +
           x_.Env();
  }

  // A collector in `mode` with the registry pointing at it.
  std::unique_ptr<Collector> StartCollector(const QString& mode) {
    certificates_ = std::make_unique<Certificates>(dir_.Path());
    CollectorOptions options;
    options.cert = certificates_->loopback_cert;
    options.key = certificates_->loopback_key;
    options.mode = mode;
    auto collector = std::make_unique<Collector>(dir_.File("stored-" + mode), options);
    WriteRegistryFile(dir_.File("hklm.reg"), QStringLiteral("127.0.0.1:%1").arg(collector->port()), certificates_->ca);
    return collector;
  }

  // The dialog's window and its top-left corner, once it is on the screen.
  bool WaitForDialog(const QString& title = kTitle) {
    dialog_ = x_.WaitForWindow(title);
    if (dialog_.isEmpty()) return false;
    origin_ = x_.Geometry(dialog_).topLeft();
    const bool focused = x_.XDoTool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog_}).exit_code == 0;
    ReadingPause();
    return focused;
  }
  // A person reads a window before acting on it (the windows hold keys and clicks that
  // come sooner as input meant for another window).
  static void ReadingPause() { QThread::msleep(1500); }

  // A visible window that is not the dialog (the message box), waited for up to 30 s.
  QString WaitForBox() const {
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
      const CommandResult all = x_.XDoTool(
          {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral(".")},
          5000);
      for (const QByteArray& id : all.output.trimmed().split('\n')) {
        if (!id.isEmpty() && QString::fromLatin1(id) != dialog_) {
          ReadingPause();
          return QString::fromLatin1(id);
        }
      }
      QThread::msleep(100);
    }
    return QString();
  }

  QString Shot(const QString& name) const {
    const QString path = kShots + name + ".png";
    EXPECT_TRUE(x_.Screenshot(path)) << name.toStdString();
    return path;
  }

  // Tolvex's own process (its main thread's trace lines carry its pid), 0 before it wrote one.
  pid_t TolvexPid() const {
    static const QRegularExpression kCommandLine(QStringLiteral("\\[(\\d+)\\] App\\.CmdLine"));
    const QRegularExpressionMatch match = kCommandLine.match(QString::fromUtf8(ReadFileBytes(dir_.File("trace.log"))));
    return match.hasMatch() ? static_cast<pid_t>(match.captured(1).toInt()) : 0;
  }
  // Tolvex outlives the crashed process it ended: the test waits for Tolvex itself.
  bool WaitForTolvexEnd(int timeout_ms = 30000) const {
    const pid_t pid = TolvexPid();
    if (pid <= 0) return false;
    const QDeadlineTimer deadline(timeout_ms);
    while (!deadline.hasExpired()) {
      if (!ProcessAlive(pid)) return true;
      QThread::msleep(50);
    }
    return false;
  }
  static bool ProcessAlive(pid_t pid) {
    const QByteArray stat = ReadFileBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.isEmpty()) return false;
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && close + 2 < stat.size() && stat[close + 2] != 'Z';
  }
  void TearDown() override {
    // A Tolvex still on the screen is stopped by its own pid.
    if (const pid_t pid = TolvexPid(); pid > 0 && ProcessAlive(pid)) kill(pid, SIGKILL);
  }

  QStringList Trace() const { return ReadLogEntries(dir_.File("trace.log")); }
  bool TraceHas(const QString& start) const {
    for (const QString& entry : Trace()) {
      if (entry.startsWith(start)) return true;
    }
    return false;
  }
  QString TraceText() const { return Trace().join(u'\n'); }
  // Waits (bounded) until a trace line begins with `start`.
  bool WaitForTrace(const QString& start) const {
    const QDeadlineTimer deadline(30000);
    while (!TraceHas(start)) {
      if (deadline.hasExpired()) return false;
      QThread::msleep(50);
    }
    return true;
  }
  // Waits (bounded) until the file exists.
  static bool WaitForFile(const QString& path) {
    const QDeadlineTimer deadline(60000);
    while (!QFile::exists(path)) {
      if (deadline.hasExpired()) return false;
      QThread::msleep(50);
    }
    return true;
  }
  // The run folders of Tolvex left in the user's temporary folder.
  QStringList RunFolders() const {
    return QDir(dir_.Path() + "tmp/kvCrReps").entryList({QStringLiteral("run-*")}, QDir::Dirs);
  }
  // Sends the report and waits until the collector holds the whole request, unanswered
  // (a collector in the mode "late").
  void SendAndHold(const Collector& collector) {
    ASSERT_TRUE(WaitForDialog()) << TraceText().toStdString();
    ASSERT_TRUE(x_.Click(origin_ + kSendNow));
    ASSERT_TRUE(WaitForFile(collector.RequestFolder(1) + "request.json")) << TraceText().toStdString();
  }
  // Lets the upload SendAndHold holds finish, then waits for the dialog program and the
  // crashed process to end.
  void ReleaseAndWaitForTheEnd(const Collector& collector, Child& product) {
    WriteFileBytes(collector.RequestFolder(1) + "release", QByteArray());
    ASSERT_TRUE(WaitForTolvexEnd()) << TraceText().toStdString();
    EXPECT_TRUE(KilledBySigkill(product.Wait(60000)));
  }

  TempDir dir_;
  XvfbServer x_;
  std::unique_ptr<Certificates> certificates_;
  QString dialog_;
  QPoint origin_;
};

TEST_F(DialogXvfbTest, WhatTheUserTypesIsSentAndTheSuccessBoxClosesTheDialog) {
  auto collector = StartCollector(QStringLiteral("ok"));
  Child product({kProduct, QStringLiteral("dialog"), QStringLiteral("segv")}, Environment());
  ASSERT_TRUE(WaitForDialog()) << TraceText().toStdString();

  // "Send now" has the focus; Tab goes on in visual order: the close button at the top,
  // the e-mail box, then the description.
  ASSERT_TRUE(x_.Key(QStringLiteral("Tab")));
  ASSERT_TRUE(x_.Key(QStringLiteral("Tab")));
  ASSERT_TRUE(x_.Type(kEmail));
  ASSERT_TRUE(x_.Key(QStringLiteral("Tab")));
  ASSERT_TRUE(x_.Type(kDescription));
  Shot(QStringLiteral("typed"));
  ASSERT_TRUE(x_.Click(origin_ + kSendNow));

  const QString box = WaitForBox();
  ASSERT_FALSE(box.isEmpty()) << TraceText().toStdString();
  Shot(QStringLiteral("success-box"));
  EXPECT_TRUE(TraceHas(QStringLiteral("TfrmDumpOptions: showing 'The report successfully sent. Thank you")))
      << TraceText().toStdString();
  ASSERT_TRUE(x_.Key(QStringLiteral("Return")));  // the box's OK has the focus

  ASSERT_TRUE(KilledBySigkill(product.Wait(60000))) << "the crashed product was not ended";
  ASSERT_TRUE(WaitForTolvexEnd()) << "the dialog did not close";
  EXPECT_FALSE(x_.HasWindow(kTitle));

  ASSERT_EQ(collector->Received(), 1);
  const QString request = collector->RequestFolder(1);
  const QJsonObject json = QJsonDocument::fromJson(ReadFileBytes(request + "request.json")).object();
  QMap<QString, QByteArray> fields;
  QString archive;
  int index = 0;
  for (const QJsonValue part : json[QStringLiteral("parts")].toArray()) {
    ++index;
    const QString file = request + QStringLiteral("part-%1.bin").arg(index);
    const QString name = part[QStringLiteral("name")].toString();
    if (name == QLatin1String("File"))
      archive = file;
    else
      fields[name] = ReadFileBytes(file);
  }
  EXPECT_EQ(fields.value(QStringLiteral("UserEmail")), kEmail.toLatin1());
  EXPECT_EQ(fields.value(QStringLiteral("IssueDescription")), AsFormField(kDescription));
  ASSERT_TRUE(UnzipEntry(archive, QString::fromLatin1(kMadeUpArchivePassword), QStringLiteral("ExtraData.xml"),
                         dir_.Path() + "received"));
  const QString xml = QString::fromUtf8(ReadFileBytes(dir_.Path() + "received/ExtraData.xml"));
  EXPECT_TRUE(xml.contains(kEmail)) << xml.toStdString();
  EXPECT_TRUE(xml.contains(kDescription)) << xml.toStdString();  // intact, Cyrillic included
}

TEST_F(DialogXvfbTest, FailingCollectorShowsTheErrorBoxWithTheResultText) {
  auto collector = StartCollector(QStringLiteral("500"));
  Child product({kProduct, QStringLiteral("dialog"), QStringLiteral("segv")}, Environment());
  ASSERT_TRUE(WaitForDialog());
  // Enter in the e-mail box (after the close button in tab order) presses the default
  // button, "Send now".
  ASSERT_TRUE(x_.Key(QStringLiteral("Tab")));
  ASSERT_TRUE(x_.Key(QStringLiteral("Tab")));
  ASSERT_TRUE(x_.Type(kEmail));
  ASSERT_TRUE(x_.Key(QStringLiteral("Return")));
  const QString box = WaitForBox();
  ASSERT_FALSE(box.isEmpty()) << TraceText().toStdString();
  Shot(QStringLiteral("error-box"));
  EXPECT_TRUE(TraceHas(QStringLiteral(
      "TfrmDumpOptions: showing 'An error occured during sending the report (Sending report failed. Please check")))
      << TraceText().toStdString();
  ASSERT_TRUE(x_.Key(QStringLiteral("Return")));
  EXPECT_TRUE(KilledBySigkill(product.Wait(60000)));
  EXPECT_TRUE(WaitForTolvexEnd()) << "the dialog did not close";
}

TEST_F(DialogXvfbTest, CancelDuringASlowUploadShowsNothingAndStoresNothing) {
  auto collector = StartCollector(QStringLiteral("silence"));
  Child product({kProduct, QStringLiteral("dialog"), QStringLiteral("segv")}, Environment());
  ASSERT_TRUE(WaitForDialog());
  ASSERT_TRUE(x_.Click(origin_ + kSendNow));
  // The upload has begun and hangs on the collector that stopped reading.
  const QDeadlineTimer begun(60000);
  while (collector->Requests().isEmpty() && !begun.hasExpired()) QThread::msleep(100);
  ASSERT_FALSE(collector->Requests().isEmpty()) << TraceText().toStdString();
  Shot(QStringLiteral("sending"));
  ASSERT_TRUE(x_.Click(origin_ + kCancel));
  ASSERT_TRUE(WaitForTolvexEnd()) << TraceText().toStdString();
  ASSERT_TRUE(KilledBySigkill(product.Wait(60000)));
  EXPECT_TRUE(TraceHas(QStringLiteral("TfrmDumpOptions: sending ended, success False, cancelled True")))
      << TraceText().toStdString();
  EXPECT_FALSE(TraceHas(QStringLiteral("TfrmDumpOptions: showing")));
  // The collector saw the request's head only: no form field, no archive.
  for (const QString& request : collector->Requests()) {
    EXPECT_TRUE(QDir(request).entryList({QStringLiteral("part-*")}, QDir::Files).isEmpty()) << request.toStdString();
  }
}

TEST_F(DialogXvfbTest, CloseButtonSendsNothingAndEndsTheCrashedProcess) {
  auto collector = StartCollector(QStringLiteral("ok"));
  Child product({kProduct, QStringLiteral("dialog"), QStringLiteral("abort")}, Environment());
  ASSERT_TRUE(WaitForDialog());
  ASSERT_TRUE(x_.Click(origin_ + kClose));
  ASSERT_TRUE(KilledBySigkill(product.Wait(60000)));
  EXPECT_TRUE(WaitForTolvexEnd());
  EXPECT_FALSE(TraceHas(QStringLiteral("TfrmDumpOptions: sending")));
  EXPECT_TRUE(collector->Requests().isEmpty());
  EXPECT_FALSE(QFile::exists(dir_.Path() + "tmp/kvCrReps/report.kvrep"));
}

// A termination request (logout) after "Send now" lets the report finish, shows nothing
// more and ends the crashed process; nothing of it stays in the run folder.
TEST_F(DialogXvfbTest, SigtermWhileSendingFinishesTheReportFirst) {
  auto collector = StartCollector(QStringLiteral("late"));
  Child product({kProduct, QStringLiteral("dialog"), QStringLiteral("segv")}, Environment());
  SendAndHold(*collector);
  ASSERT_GT(TolvexPid(), 0);
  ASSERT_EQ(kill(TolvexPid(), SIGTERM), 0);
  ASSERT_TRUE(WaitForTrace(QStringLiteral("TfrmDumpOptions: the session ends while sending")))
      << TraceText().toStdString();
  ASSERT_NO_FATAL_FAILURE(ReleaseAndWaitForTheEnd(*collector, product));
  EXPECT_TRUE(TraceHas(QStringLiteral("TfrmDumpOptions: sending ended, success True, cancelled False")))
      << TraceText().toStdString();
  EXPECT_FALSE(TraceHas(QStringLiteral("TfrmDumpOptions: showing")));
  EXPECT_EQ(collector->Received(), 1);
  EXPECT_TRUE(RunFolders().isEmpty()) << RunFolders().join(' ').toStdString();
}

// Losing the X server after "Send now" (Qt ends the program at once) still finishes the
// report and ends the crashed process.
TEST_F(DialogXvfbTest, LosingTheDisplayWhileSendingFinishesTheReportFirst) {
  auto collector = StartCollector(QStringLiteral("late"));
  Child product({kProduct, QStringLiteral("dialog"), QStringLiteral("segv")}, Environment());
  SendAndHold(*collector);
  ASSERT_GT(TolvexPid(), 0);
  x_.Stop();
  ASSERT_TRUE(WaitForTrace(QStringLiteral("TfrmDumpOptions: the display is gone while sending")))
      << TraceText().toStdString();
  ASSERT_NO_FATAL_FAILURE(ReleaseAndWaitForTheEnd(*collector, product));
  EXPECT_TRUE(TraceHas(QStringLiteral("TfrmDumpOptions: sending ended, success True, cancelled False")))
      << TraceText().toStdString();
  EXPECT_EQ(collector->Received(), 1);
  EXPECT_TRUE(RunFolders().isEmpty()) << RunFolders().join(' ').toStdString();
}

// Closing the dialog while the report is being sent cancels it and says, in one trace
// line, that the outcome was not shown.
TEST_F(DialogXvfbTest, ClosingWhileSendingCancelsAndTracesThatNoOutcomeWasShown) {
  auto collector = StartCollector(QStringLiteral("late"));
  Child product({kProduct, QStringLiteral("dialog"), QStringLiteral("segv")}, Environment());
  SendAndHold(*collector);
  ASSERT_TRUE(x_.Click(origin_ + kClose));
  ASSERT_TRUE(WaitForTrace(QStringLiteral("TfrmDumpOptions: closed while sending; the outcome is not shown")))
      << TraceText().toStdString();
  ASSERT_NO_FATAL_FAILURE(ReleaseAndWaitForTheEnd(*collector, product));
  EXPECT_FALSE(TraceHas(QStringLiteral("TfrmDumpOptions: showing")));
  EXPECT_TRUE(RunFolders().isEmpty()) << RunFolders().join(' ').toStdString();
}

// A termination request before anything was sent closes the dialog as the close button
// does: nothing is sent, the crashed process is ended.
TEST_F(DialogXvfbTest, SigtermBeforeSendingSendsNothingAndEndsTheCrashedProcess) {
  auto collector = StartCollector(QStringLiteral("ok"));
  Child product({kProduct, QStringLiteral("dialog"), QStringLiteral("abort")}, Environment());
  ASSERT_TRUE(WaitForDialog());
  ASSERT_GT(TolvexPid(), 0);
  ASSERT_EQ(kill(TolvexPid(), SIGTERM), 0);
  ASSERT_TRUE(KilledBySigkill(product.Wait(60000)));
  EXPECT_TRUE(WaitForTolvexEnd());
  EXPECT_TRUE(TraceHas(QStringLiteral("ShowReportDialog: termination requested"))) << TraceText().toStdString();
  EXPECT_FALSE(TraceHas(QStringLiteral("TfrmDumpOptions: sending")));
  EXPECT_TRUE(collector->Requests().isEmpty());
}

TEST_F(DialogXvfbTest, GermanLocaleShowsGermanTextsAndNoLanguageWarning) {
  Child product({kProduct, QStringLiteral("dialog"), QStringLiteral("segv")}, Environment("de_DE.UTF-8"));
  ASSERT_TRUE(WaitForDialog(QStringLiteral("^Anwendung beendet$"))) << TraceText().toStdString();
  const QImage screen(Shot(QStringLiteral("german")));
  ASSERT_FALSE(screen.isNull());
  // Where the warning would be (left of "Send now") the dialog is plain white.
  int inked = 0;
  for (int y = 492; y < 524; ++y) {
    for (int x = 50; x < 500; ++x) {
      if (screen.pixelColor(origin_ + QPoint(x, y)) != QColor(Qt::white)) ++inked;
    }
  }
  EXPECT_EQ(inked, 0);
  ASSERT_TRUE(x_.Click(origin_ + kClose));
  EXPECT_TRUE(KilledBySigkill(product.Wait(60000)));
  EXPECT_TRUE(WaitForTolvexEnd());
}

}  // namespace
}  // namespace tolvex::test
