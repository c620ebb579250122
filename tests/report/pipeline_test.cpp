// One pass of the pipeline in this process, against a live stand-in for the crashed
// process: every result code, the clean-up of the working files, the archive left at
// FileName and the trace lines.
#include "report/pipeline.h"
#include "host/log.h"
#include "report/make_dump.h"
#include "support/env_guard.h"
#include "support/log_file.h"
#include "support/peer_process.h"
#include "support/pipeline_support.h"
#include "support/temp_dir.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

namespace tolvex::report {
namespace {

using test::Child;
using test::EnvGuard;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// The step's trace line is followed straight by the pass's exception entry, and the pass
// ends with result 1.
void ExpectRaisedInStep(const QStringList& trace, const QString& step) {
  // A step that is absent gives -1, so the first check stops the helper before that value is used
  // as an index. The second stops it when the step is the last entry and nothing follows to
  // compare. Either one leaves only this helper; the calling test goes on.
  const qsizetype at = test::FindEntry(trace, step);
  ASSERT_GE(at, 0) << step.toStdString();
  ASSERT_LT(at + 1, trace.size());
  EXPECT_TRUE(trace[at + 1].startsWith(QStringLiteral("PrepareAndSendReport\r\nException: "))) << step.toStdString();
  EXPECT_EQ(trace.last(), QStringLiteral("PrepareAndSendReport: Result = 1"));
}

// A worker whose answers the test fixes before the pass starts. The progress texts it is given
// pile up in call order, so a test can tell how far the pass got.
class TestWorker : public ISendReportWorker {
 public:
  bool cancelled = false;
  QStringList texts;
  bool GetCancelled() const override { return cancelled; }
  void SetProgressMax(int32_t) override {}
  void SetProgress(int32_t) override {}
  void SetProgressText(const std::string& text) override { texts << QString::fromStdString(text); }
  std::string GetMessage(const std::string& id) const override {
    // The answer carries the identifier asked for, as in "text of msgPreparing", so a test sees
    // which one was looked up. With texts off, the empty answer makes the pipeline use its
    // built-in text.
    return language_has_texts ? "text of " + id : std::string();
  }
  bool language_has_texts = true;
};

// Points the temporary folder, the state, the registry files, the settings and the log into one
// folder per test, and runs a sleeping child as the crashed process. Tests adjust the data from
// Report() and then judge the pass by its result, the files left, the trace and whether the child
// still lives.
class PipelineTest : public ::testing::Test {
 protected:
  PipelineTest()
      : tmp_(EnvGuard("TMPDIR", (dir_.Path() + "tmp").toStdString())),
        all_users_(EnvGuard("NORVA_ALLUSERS_DIR", (dir_.Path() + "allusers").toStdString())),
        state_(EnvGuard("XDG_STATE_HOME", (dir_.Path() + "state").toStdString())),
        hklm_(EnvGuard("NORVA_HKLM_FILE", dir_.File("hklm.reg").toStdString())),
        hkcu_(EnvGuard("NORVA_HKCU_FILE", dir_.File("hkcu.reg").toStdString())),
        log_(EnvGuard("NORVA_LOG_FILE", dir_.File("trace.log").toStdString())),
        settings_(EnvGuard("NORVA_SETTINGS_FILE", dir_.File("settings.ini").toStdString())) {}

  void SetUp() override {
    // Only the parent is made here. The working folder below it stays absent, so that a test can
    // put something else in its place, such as a link.
    QDir().mkpath(dir_.Path() + "tmp");
    // This switch is held outside the fixture and outlasts a test, so each one starts by setting
    // it back.
    SetDumpFunctionsMissingForTest(false);
    // Nothing in these tests listens on this port, so a pass that gets as far as sending cannot
    // connect and ends with 11.
    UseServer(QStringLiteral("127.0.0.1:%1").arg(test::FreePort()), QString());
    // The sleep is far longer than the ten-second waits below, so a target that ends in that time
    // was ended by the pass.
    target_ = std::make_unique<Child>(QStringList{QStringLiteral("/bin/sleep"), QStringLiteral("120")});
  }
  void TearDown() override { host::UnloadLoggingModule(); }

  void UseServer(const QString& server, const QString& ca_file) {
    // The file has to be written first: the logging switch is then read from it, after the module
    // with the old state has been unloaded.
    test::WriteRegistryFile(dir_.File("hklm.reg"), server, ca_file);
    host::UnloadLoggingModule();  // a fresh log file for this test
    host::ApplyLoggingSwitchFromRegistry();
  }

  QString Working() const { return dir_.Path() + "tmp/kvCrReps/"; }
  TReportData Report() const {
    TReportData r;
    // On Linux the main thread's identifier equals that of the process, so one number serves for
    // both.
    r.ProcessID = static_cast<uint32_t>(target_->Pid());
    r.ThreadID = static_cast<uint32_t>(target_->Pid());
    r.FileName = (Working() + "report.kvrep").toStdString();
    r.ExeName = "/opt/sample/sample_product";
    r.ExCode = 11;
    return r;
  }
  // Plants files under the names ExpectNoWorkingFiles looks for. Without them, that check would
  // also pass if the pipeline never removed anything.
  void PlaceStaleWorkingFiles() {
    QDir().mkpath(Working());
    WriteFileBytes(Working() + "Dump.dmp", "stale dump");
    WriteFileBytes(Working() + "ExtraData.xml", "stale extra data");
  }
  void ExpectNoWorkingFiles(const char* what) {
    EXPECT_FALSE(QFileInfo::exists(Working() + "Dump.dmp")) << what;
    EXPECT_FALSE(QFileInfo::exists(Working() + "ExtraData.xml")) << what;
  }
  // True when the target ended killed by SIGKILL within a few seconds.
  bool TargetKilled() {
    const auto status = target_->Wait(10000);
    // No status within the wait counts as not killed. The signal number means something only once
    // WIFSIGNALED holds, so the order of the tests matters.
    return status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL;
  }
  QStringList Trace() const { return test::ReadLogEntries(dir_.File("trace.log")); }

  // Must stay the first member: the guards below take their paths from it while they are
  // constructed, and as members are destroyed in reverse order, they go before the folder does.
  TempDir dir_;
  EnvGuard tmp_, all_users_, state_, hklm_, hkcu_, log_, settings_;
  std::unique_ptr<Child> target_;
};

TEST_F(PipelineTest, ChecksBeforeTheDumpLeaveTheProcessAliveAndCleanUp) {
  // Waiting for the end makes this the identifier of a process that no longer runs, for the last
  // case.
  Child gone({QStringLiteral("/bin/true")});
  ASSERT_TRUE(gone.Wait(10000));
  const struct {
    const char* what;
    // A plain function pointer cannot carry captured values, so the ended process's identifier is
    // passed in as an argument.
    void (*change)(TReportData&, uint32_t gone_pid);
    int32_t expected;
  } cases[] = {
      {"no process and no thread: the process is checked first",
       [](TReportData& r, uint32_t) { r.ProcessID = r.ThreadID = 0; }, 6},
      {"no thread", [](TReportData& r, uint32_t) { r.ThreadID = 0; }, 5},
      {"no archive name", [](TReportData& r, uint32_t) { r.FileName.clear(); }, 4},
      {"the process is gone", [](TReportData& r, uint32_t pid) { r.ProcessID = r.ThreadID = pid; }, 2},
  };
  for (const auto& c : cases) {
    // Planted again for each case, since the pass before has removed them. The target is shared by
    // all four, as none of them may end it.
    PlaceStaleWorkingFiles();
    TReportData report = Report();
    c.change(report, static_cast<uint32_t>(gone.Pid()));
    EXPECT_EQ(PrepareAndSendReport(report, nullptr), c.expected) << c.what;
    ExpectNoWorkingFiles(c.what);
    EXPECT_FALSE(QFileInfo::exists(Working() + "report.kvrep")) << c.what;
    EXPECT_TRUE(target_->Running()) << c.what;
  }
  const QStringList trace = Trace();
  EXPECT_GE(test::FindEntry(trace, QStringLiteral("PrepareAndSendReport: Result = 2")), 0);
  // The trace covers all four passes, so one check shows that none of them got as far as the extra
  // data.
  EXPECT_EQ(test::FindEntry(trace, QStringLiteral("Saving extra info")), -1);
}

TEST_F(PipelineTest, ReachedLimitRefusesBeforeAnyDump) {
  // Twenty reports of this executable and code were booked today.
  const QString limit_file = dir_.Path() + "allusers/Norvalis/KvExceptions_sample_product.ini";
  QDir().mkpath(QFileInfo(limit_file).path());
  // The date is kept as whole days since 1970 times 86400 seconds: 2 January 1970 would be 86400.
  // It has to be today's, as the limit counts reports per day.
  const qint64 today = QDate(1970, 1, 1).daysTo(QDate::currentDate()) * 86400;
  // The section joins the executable's file name and the exception code in eight hexadecimal
  // digits: ExCode 11 gives 0000000B. Another path or code in Report() would need another section
  // here.
  const QByteArray booked = QStringLiteral("[sample_product_0000000B]\r\nDate=%1\r\nCount=20\r\n").arg(today).toUtf8();
  WriteFileBytes(limit_file, booked);
  PlaceStaleWorkingFiles();

  TReportData report = Report();
  TestWorker worker;
  EXPECT_EQ(PrepareAndSendReport(report, &worker), 10);
  ExpectNoWorkingFiles("limit");
  // A refused report is not booked: the count stays at 20 and the file is the same byte for byte.
  EXPECT_EQ(ReadFileBytes(limit_file), booked);
  EXPECT_TRUE(worker.texts.isEmpty());
  EXPECT_TRUE(target_->Running());
  const QStringList trace = Trace();
  EXPECT_GE(test::FindEntry(trace, QStringLiteral("Checking reports limit")), 0);
  EXPECT_EQ(test::FindEntry(trace, QStringLiteral("Getting dump")), -1);
}

TEST_F(PipelineTest, CancelAfterTheDumpEndsThePassWithoutFiles) {
  PlaceStaleWorkingFiles();
  TReportData report = Report();
  TestWorker worker;
  worker.cancelled = true;  // noticed only once the dump has been taken
  EXPECT_EQ(PrepareAndSendReport(report, &worker), 100);
  // Had the pass gone on to sending, a second text would follow this one.
  EXPECT_EQ(worker.texts, QStringList{QStringLiteral("text of msgPreparing")});
  ExpectNoWorkingFiles("cancel");
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(report.FileName)));
  // Cancelling does not spare the process: once the dump has been taken, it is ended all the same.
  EXPECT_TRUE(TargetKilled());
  const QStringList trace = Trace();
  EXPECT_GE(test::FindEntry(trace, QStringLiteral("Getting dump")), 0);
  EXPECT_EQ(test::FindEntry(trace, QStringLiteral("Saving extra info")), -1);
  EXPECT_GE(test::FindEntry(trace, QStringLiteral("PrepareAndSendReport: Result = 100")), 0);
}

TEST_F(PipelineTest, RefusedAttachGivesSevenAndStillEndsTheProcess) {
  // A process that already has a debugger (this test) cannot be attached again.
  Child traced({QStringLiteral("/bin/sleep"), QStringLiteral("120")});
  // A process can have only one tracer, so the pipeline's own attach fails while this one lasts.
  // PTRACE_SEIZE attaches without stopping the child.
  ASSERT_EQ(ptrace(PTRACE_SEIZE, traced.Pid(), nullptr, nullptr), 0);
  TReportData report = Report();
  report.ProcessID = report.ThreadID = static_cast<uint32_t>(traced.Pid());
  EXPECT_EQ(PrepareAndSendReport(report, nullptr), 7);
  ExpectNoWorkingFiles("refused attach");
  // SIGKILL is not held back for a tracer as other signals are, so this wait sees the child's
  // death and not a stop.
  const auto status = traced.Wait(10000);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
}

TEST_F(PipelineTest, NoServerGivesElevenAndKeepsTheArchive) {
  PlaceStaleWorkingFiles();
  TReportData report = Report();
  EXPECT_EQ(PrepareAndSendReport(report, nullptr), 11) << Trace().join(u'\n').toStdString();
  ExpectNoWorkingFiles("no server");
  // The archive holds the dump and the extra data under the made-up password.
  ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(report.FileName)));
  // Neither the group nor others may read the archive, as it holds a process's memory.
  EXPECT_EQ((QFileInfo(QString::fromStdString(report.FileName)).permissions() & (QFile::ReadGroup | QFile::ReadOther))
                .toInt(),
            0);
  EXPECT_TRUE(test::UnzipEntry(QString::fromStdString(report.FileName),
                               QString::fromLatin1(test::kMadeUpArchivePassword), QStringLiteral("ExtraData.xml"),
                               dir_.Path() + "unzipped"));
  EXPECT_TRUE(ReadFileBytes(dir_.Path() + "unzipped/ExtraData.xml").contains("/opt/sample/sample_product"));
  EXPECT_TRUE(TargetKilled());
  const QStringList trace = Trace();
  const QStringList steps = {"Preparing folder",      "Checking reports limit",
                             "Getting dump",          "Saving extra info",
                             "Compressing report",    "Initializaing settings store",
                             "Failed to send report", "PrepareAndSendReport: Result = 11"};
  // Each search starts where the step before was found, which is what checks the order. A miss
  // gives -1, which is no place to start from, so the loop ends there.
  qsizetype at = 0;
  for (const QString& step : steps) {
    at = test::FindEntry(trace, step, at);
    EXPECT_GE(at, 0) << step.toStdString() << " missing or out of order";
    if (at < 0) break;
  }
  // No connection may pass: the archive is kept to be sent later, and the dialog is told.
  EXPECT_TRUE(report.KeptForLater);
  EXPECT_EQ(
      trace.filter(QRegularExpression(QStringLiteral("^KeepPendingReport: Report kept to be sent later "))).size(), 1)
      << trace.join(u'\n').toStdString();
}

// The copy at FileName is the last step: a folder that went away (the user's clean-up),
// is a link, or is open to others costs only the copy, never the upload, and gets nothing.
TEST_F(PipelineTest, AFileNameFolderThatIsGoneOrNotTheUsersCostsOnlyTheCopy) {
  const struct {
    const char* name;
    std::function<QString(const QString&)> prepare;  // gives the FileName folder
  } cases[] = {
      {"gone", [](const QString& base) { return base + "gone/"; }},
      {"link",
       [](const QString& base) {
         // The folder behind the link is an ordinary one of the user's, so the link alone is the
         // ground for refusing it.
         QDir().mkpath(base + "elsewhere");
         QFile::link(base + "elsewhere", base + "link");
         return base + "link/";
       }},
      {"open to others",
       [](const QString& base) {
         // The mode is set by a separate chmod because the umask would take bits away from a
         // folder as it is made.
         QDir().mkpath(base + "open");
         ::chmod(QFile::encodeName(base + "open").constData(), 0777);
         return base + "open/";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts a fresh log, so that the trace read below holds this case's entries alone.
    UseServer(QStringLiteral("127.0.0.1:%1").arg(test::FreePort()), QString());
    // The pass of the case before has killed its target, so each case needs a new one.
    target_ = std::make_unique<Child>(QStringList{QStringLiteral("/bin/sleep"), QStringLiteral("120")});
    const QString base = dir_.Path() + QStringLiteral("case-%1/").arg(QLatin1String(c.name)).replace(u' ', u'_');
    QDir().mkpath(base);
    const QString folder = c.prepare(base);
    TReportData report = Report();
    report.FileName = (folder + "report.kvrep").toStdString();
    EXPECT_EQ(PrepareAndSendReport(report, nullptr), 11);
    const QStringList trace = Trace();
    const qsizetype sent = test::FindEntry(trace, QStringLiteral("Initializaing settings store"));
    EXPECT_GE(sent, 0) << trace.join(u'\n').toStdString();
    const QString skipped = QStringLiteral("PublishArchive\r\nException: ");
    const QString why = QStringLiteral("Cannot put the archive at '%1'").arg(QString::fromStdString(report.FileName));
    // The search starts at the settings store entry, which shows that the copy failed after the
    // sending step had begun. The max keeps the start inside the list when that entry is missing,
    // as the check above does not end the test.
    EXPECT_TRUE(std::any_of(trace.begin() + std::max<qsizetype>(sent, 0), trace.end(), [&](const QString& e) {
      return e.startsWith(skipped) && e.contains(why);
    })) << trace.join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + "report.kvrep"));
    // The "gone" folder does not exist and is passed over here. For the link this looks into the
    // folder behind it; hidden entries count too, so a leftover temporary file would show.
    if (QFileInfo(folder).isDir()) {
      EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }
    EXPECT_TRUE(TargetKilled());
  }
}

TEST_F(PipelineTest, MissingDumpWriterGivesOneAndLeavesTheProcessToTheCaller) {
  PlaceStaleWorkingFiles();
  SetDumpFunctionsMissingForTest(true);
  TReportData report = Report();
  const int32_t result = PrepareAndSendReport(report, nullptr);
  // Set back before the checks, so that no failing one can leave the writer missing.
  SetDumpFunctionsMissingForTest(false);
  EXPECT_EQ(result, 1);
  ExpectNoWorkingFiles("writer missing");
  EXPECT_TRUE(target_->Running());
  ExpectRaisedInStep(Trace(), QStringLiteral("Getting dump"));
}

TEST_F(PipelineTest, UnsafeWorkingFolderIsRefusedWithResultOne) {
  // The working folder is a symbolic link to a folder an attacker could read.
  const QString elsewhere = dir_.Path() + "elsewhere";
  QDir().mkpath(elsewhere);
  ASSERT_TRUE(QFile::link(elsewhere, dir_.Path() + "tmp/kvCrReps"));
  TReportData report = Report();
  EXPECT_EQ(PrepareAndSendReport(report, nullptr), 1);
  // Nothing was written through the link, and as the refusal comes before the dump, the target is
  // still alive.
  EXPECT_TRUE(QDir(elsewhere).isEmpty());
  EXPECT_TRUE(target_->Running());
  ExpectRaisedInStep(Trace(), QStringLiteral("Preparing folder"));
}

}  // namespace
}  // namespace tolvex::report

namespace tolvex::report {
namespace {

// A language that leaves the progress texts empty: both show the built-in texts.
TEST_F(PipelineTest, EmptyProgressTextsFallBackToTheBuiltInOnes) {
  TReportData report = Report();
  TestWorker worker;
  worker.language_has_texts = false;
  EXPECT_EQ(PrepareAndSendReport(report, &worker), 11);
  // Must end the test on an empty list: first() needs an entry, and the size less one below would
  // be negative.
  ASSERT_FALSE(worker.texts.isEmpty());
  EXPECT_EQ(worker.texts.first(), QStringLiteral("Preparing report..."));
  EXPECT_EQ(worker.texts.mid(1), QStringList(worker.texts.size() - 1, QStringLiteral("Sending...")));
  // With a single text, the comparison above would set an empty list against an empty list and
  // pass, so at least one sending text is asked for here.
  EXPECT_GE(worker.texts.size(), 2);
}

// Folders that ended runs and crashed processes left behind go with the next pass; those
// of live processes, and those a live run holds, stay.
TEST_F(PipelineTest, LeftoversOfEndedRunsAreRemovedAndLiveOnesKept) {
  Child ended({QStringLiteral("/bin/true")});
  ASSERT_TRUE(ended.Wait(10000));
  const QString dead = QString::number(ended.Pid());
  const QString live = QString::number(target_->Pid());
  // Field 22 of /proc/<pid>/stat, counted after the name in parentheses.
  const QByteArray stat = ReadFileBytes(QStringLiteral("/proc/%1/stat").arg(live));
  // The name may itself hold spaces or parentheses, so counting starts after the last ")". The
  // first value there is field 3, which puts field 22, the start time, at index 22 - 3 = 19.
  const QString live_start = QString::fromLatin1(stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(19));
  // The first number in a name is a process identifier, the second that process's start time. A
  // live identifier alone keeps nothing: "crash-<live>-1-..." goes because the target did not
  // start at 1, while the same name with its real start time stays.
  const struct {
    QString folder;
    bool kept;
  } cases[] = {
      {"run-" + dead + "-4242-a1b2c3", false},                         // a run that was killed
      {"crash-" + dead + "-4242-" + dead + "-0", false},               // a crash it was reporting
      {"crash-" + live + "-1-" + live + "-0", false},                  // the identifier was reused since
      {"crash-" + live + "-" + live_start + "-" + live + "-0", true},  // still waiting for its report
      {"run-" + dead + "-4242-held", true},                            // locked by a run still sending
      {QStringLiteral("notes"), true},                                 // not a name of ours
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(QDir().mkpath(Working() + c.folder));
    WriteFileBytes(Working() + c.folder + "/Dump.dmp", "memory of a crashed process");
  }
  // The lock belongs to this open descriptor, so it also stands against the pass, which runs in
  // this same process. It has to be held until the pass has returned.
  const int held = ::open(QFile::encodeName(Working() + "run-" + dead + "-4242-held").constData(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_SH), 0);

  // Any pass clears up, also one the daily limit refuses.
  const QString limit_file = dir_.Path() + "allusers/Norvalis/KvExceptions_sample_product.ini";
  QDir().mkpath(QFileInfo(limit_file).path());
  const qint64 today = QDate(1970, 1, 1).daysTo(QDate::currentDate()) * 86400;
  WriteFileBytes(limit_file,
                 QStringLiteral("[sample_product_0000000B]\r\nDate=%1\r\nCount=20\r\n").arg(today).toUtf8());
  TReportData report = Report();
  EXPECT_EQ(PrepareAndSendReport(report, nullptr), 10);
  ::close(held);

  // The two "run-" folders name the same ended process, so the lock alone decides which of them
  // stays.
  for (const auto& c : cases) EXPECT_EQ(QFileInfo::exists(Working() + c.folder), c.kept) << c.folder.toStdString();
  // The pass's own folder is gone with it.
  EXPECT_TRUE(QDir(Working()).entryList({QStringLiteral("run-%1-*").arg(::getpid())}, QDir::Dirs).isEmpty());
}

}  // namespace
}  // namespace tolvex::report
