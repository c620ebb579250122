// The sending steps in a process of their own: what they are given arrives whole, what
// they leave comes back, and a process that cannot answer leaves the caller a clear "no
// answer" instead of a hang or a made-up result.
#include "report/send_process.h"

#include "platform/error.h"
#include "report/pipeline.h"
#include "report/report_env.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace tolvex::report {
namespace {

void Write(const std::string& path, const std::string& bytes) {
  test::WriteFileBytes(QString::fromStdString(path), QByteArray::fromStdString(bytes));
}

// Joins the report fields and the three paths with bars, so that one string comparison covers the
// transfer. A field that is not joined here goes unchecked.
std::string Fields(const TReportData& r, const TRunFiles& f) {
  return r.ExeName + "|" + r.FileName + "|" + r.UserName + "|" + r.EMail + "|" + r.Subject + "|" + r.Description + "|" +
         f.run_folder + "|" + f.dump_path + "|" + f.extra_path + "|" + std::to_string(r.ThreadID) + "|" +
         std::to_string(r.ProcessID) + "|" + std::to_string(r.ExPointers) + "|" + std::to_string(r.ExCode) + "|" +
         std::to_string(r.RepCreationErrorInfo) + "|" + std::to_string(r.KeptForLater);
}

// Writes what it was given, and its process, beside the dump; keeps the report for later.
class RecordingStage final : public IPackStage, public ISendStage {
 public:
  // These methods run in the other process, where a failed expectation would not reach the test.
  // Files are the way back, and the process number in them shows who did the work.
  std::string PackReport(const TReportData& report, const TRunFiles& files) const override {
    Write(files.run_folder + "packed", Fields(report, files) + "|" + std::to_string(::getpid()));
    return files.run_folder + "r\xC3\xA9port.kvrep";
  }
  // The fields are written before KeptForLater changes, so the file shows the report as it
  // arrived. A worker would add a suffix and break the comparison in the test, which thus also
  // checks that none is passed.
  int32_t RunSendSteps(TReportData& report, ISendReportWorker* worker, const TRunFiles& files) const override {
    Write(files.run_folder + "given", Fields(report, files) + (worker ? "|worker" : ""));
    Write(files.run_folder + "pid", std::to_string(::getpid()));
    report.KeptForLater = true;
    return kReportUploadFailed;
  }
  int32_t SendPackedReport(TReportData& report, ISendReportWorker*, const std::string& run_archive) const override {
    Write(Folder() + "sent", report.FileName + "|" + run_archive + "|" + std::to_string(::getpid()));
    return kReportSent;
  }
  void SendPendingReports() const override { Write(Folder() + "pending", std::to_string(::getpid())); }

 private:
  // SendPackedReport and SendPendingReports are given no run folder, so it comes from the
  // environment, which the process inherits when it starts.
  static std::string Folder() {
    const char* folder = std::getenv("SEND_PROCESS_TEST_FOLDER");
    return folder ? folder : "/nonexistent/";
  }
};

// The second argument of each Error is the class name the log is expected to show.
class RaisingStage final : public IPackStage, public ISendStage {
 public:
  std::string PackReport(const TReportData&, const TRunFiles&) const override {
    throw tolvex::Error("the archive cannot be written", "EZipError");
  }
  int32_t RunSendSteps(TReportData&, ISendReportWorker*, const TRunFiles&) const override {
    throw tolvex::Error("the upload cannot start", "ECurlError");
  }
  int32_t SendPackedReport(TReportData&, ISendReportWorker*, const std::string&) const override { return 0; }
  void SendPendingReports() const override {}
};

// Never ends a step: only a kill ends its process then.
class HangingStage final : public ISendStage {
 public:
  int32_t RunSendSteps(TReportData&, ISendReportWorker*, const TRunFiles& files) const override {
    Write(files.run_folder + "hanging", std::to_string(::getpid()));
    // pause returns after a signal with a handler, hence the loop.
    for (;;) ::pause();
  }
  int32_t SendPackedReport(TReportData&, ISendReportWorker*, const std::string&) const override { return 0; }
  void SendPendingReports() const override {}
};

// Ends the way a crash ends it, half-way through the steps.
class CrashingStage final : public ISendStage {
 public:
  int32_t RunSendSteps(TReportData&, ISendReportWorker*, const TRunFiles&) const override { std::abort(); }
  int32_t SendPackedReport(TReportData&, ISendReportWorker*, const std::string&) const override { std::abort(); }
  void SendPendingReports() const override { std::abort(); }
};

// The loaders give the pack stage first and the upload stage second, and either may be null. The
// stage is static, so its address stays valid after the loader returns.
TLoadedStages LoadRecording() {
  static const RecordingStage stage;
  return {&stage, &stage};
}
TLoadedStages LoadRecordingPackOnly() {
  static const RecordingStage stage;
  return {&stage, nullptr};
}
TLoadedStages LoadRaising() {
  static const RaisingStage stage;
  return {&stage, &stage};
}
TLoadedStages LoadCrashing() {
  static const CrashingStage stage;
  return {nullptr, &stage};
}
TLoadedStages LoadHanging() {
  static const HangingStage stage;
  return {nullptr, &stage};
}
TLoadedStages LoadNothing() { throw tolvex::Error("Cannot load tolvex_send.so: no such file", "EModuleError"); }

// Signal 0 sends nothing and only looks the process up. EPERM still means that it exists, and a
// zombie exists too, so false shows that the process was reaped.
bool ProcessExists(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// Alive and not yet ended: a process that has ended but waits to be reaped is not.
bool ProcessRuns(pid_t pid) {
  const QByteArray stat = test::ReadFileBytes(QStringLiteral("/proc/%1/stat").arg(pid));
  // The state letter stands two places after the bracket that closes the program name. The name
  // may hold brackets itself, so the last one counts: in "4242 (a) b) S" it is at 10 and the S at
  // 12. An empty read gives -1 + 2 = 1, which the next line takes as not running.
  const qsizetype state = stat.lastIndexOf(')') + 2;
  return state > 1 && state < stat.size() && stat[state] != 'Z' && stat[state] != 'X';
}

class SendProcessTest : public ::testing::Test {
 protected:
  // The names are appended without a slash, so Path() has to end in one. Neither file is created,
  // as the stages here use only the paths.
  TRunFiles Files() const {
    const std::string folder = env_.Dir().Path().toStdString();
    return TRunFiles{folder, folder + "Dump.dmp", folder + "ExtraData.xml"};
  }
  std::string Read(const std::string& name) const {
    return test::ReadFileBytes(env_.Dir().File(QString::fromStdString(name))).toStdString();
  }
  test::ReportEnv env_;
};

TEST_F(SendProcessTest, RunsTheStepsThereWithEverythingTheyAreGivenAndGivesBackWhatTheyLeave) {
  // The process is a copy of this one as it starts: it sees this variable.
  const test::EnvGuard folder("SEND_PROCESS_TEST_FOLDER", env_.Dir().Path().toStdString());
  const std::unique_ptr<SendProcess> process = SendProcess::Start(&LoadRecording);
  ASSERT_TRUE(process);
  TReportData report;
  report.ExeName = "/opt/sample/crashing product";
  report.FileName = "/tmp/r\xC3\xA9ports/report.kvrep";
  report.EMail = "someone@example.invalid";
  // The length 50 keeps the text after the NUL, where a plain literal would stop at 18 bytes. The
  // total of 100050 bytes is more than the 65536 a Linux pipe holds by default.
  report.Description =
      std::string("two\r\nlines, a NUL \0 and bytes \xFF\xFE that are no UTF-8", 50) + std::string(100000, 'x');
  report.ThreadID = 4242;
  report.ProcessID = 4241;
  // Needs 47 bits: cut to 32 it would arrive as 0xeadbeef0.
  report.ExPointers = uintptr_t{0x7ffdeadbeef0};
  report.ExCode = 0xC0000005u;
  report.RepCreationErrorInfo = 7;
  const TRunFiles files = Files();

  EXPECT_EQ(process->RunSendSteps(report, files), std::optional<int32_t>(kReportUploadFailed));
  // The step set this on its own copy in the other process, so it is true here only because the
  // answer carries it back.
  EXPECT_TRUE(report.KeptForLater);
  TReportData as_sent = report;
  as_sent.KeptForLater = false;
  EXPECT_EQ(Read("given"), Fields(as_sent, files));
  EXPECT_NE(Read("pid"), std::to_string(::getpid()));
  EXPECT_EQ(Read("pid"), std::to_string(process->Pid()));

  // The same process serves the next request, and ends when the caller lets it go.
  EXPECT_TRUE(process->SendPendingReports());
  EXPECT_EQ(Read("pending"), std::to_string(process->Pid()));

  // The two halves of the steps, one request each.
  const std::optional<TPacked> packed = process->PackReport(as_sent, files);
  ASSERT_TRUE(packed);
  EXPECT_FALSE(packed->raised);
  EXPECT_EQ(packed->run_archive, files.run_folder + "r\xC3\xA9port.kvrep");
  EXPECT_EQ(Read("packed"), Fields(as_sent, files) + "|" + std::to_string(process->Pid()));
  EXPECT_EQ(process->SendPackedReport(report, packed->run_archive), std::optional<int32_t>(kReportSent));
  EXPECT_EQ(Read("sent"), report.FileName + "|" + packed->run_archive + "|" + std::to_string(process->Pid()));
}

TEST_F(SendProcessTest, AProcessWithoutTheUploadGivesNoAnswerToItsRequests) {
  const std::unique_ptr<SendProcess> process = SendProcess::Start(&LoadRecordingPackOnly);
  ASSERT_TRUE(process);
  TReportData report;
  ASSERT_TRUE(process->PackReport(report, Files()));
  // The request before needs only the pack stage and is answered. This one needs the upload stage,
  // which is null, and after it even the pack request fails. The loader itself succeeded, so
  // EndedUnloaded stays false.
  EXPECT_EQ(process->SendPackedReport(report, "archive"), std::nullopt);
  EXPECT_FALSE(process->EndedUnloaded());
  EXPECT_FALSE(process->PackReport(report, Files()));
}

TEST_F(SendProcessTest, EndsWithTheCallerAndLeavesNoProcessBehind) {
  pid_t pid = 0;
  {
    const std::unique_ptr<SendProcess> process = SendProcess::Start(&LoadRecording);
    ASSERT_TRUE(process);
    pid = process->Pid();
    EXPECT_TRUE(ProcessExists(pid));
  }
  // Reaped, not a zombie: the identifier is free again.
  EXPECT_FALSE(ProcessExists(pid));

  // The second process is a copy of this one with the first one's connection: letting
  // the first go still ends it.
  std::unique_ptr<SendProcess> first = SendProcess::Start(&LoadRecording);
  std::unique_ptr<SendProcess> second = SendProcess::Start(&LoadRecording);
  ASSERT_TRUE(first && second);
  const pid_t first_pid = first->Pid(), second_pid = second->Pid();
  // End-of-file reaches a reader only when every copy of the other end is closed, and the second
  // process may still hold one. Waiting for end-of-file alone could thus hang here.
  first.reset();
  EXPECT_FALSE(ProcessExists(first_pid));
  EXPECT_TRUE(second->SendPendingReports());
  second.reset();
  EXPECT_FALSE(ProcessExists(second_pid));
}

TEST_F(SendProcessTest, GoesWhenTheProgramThatStartedItIsKilled) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  // Three processes take part: this test, the program it forks, and the sender that the program
  // starts. The sender's number comes back through the pipe; 0 stands for a failed start and stops
  // the test.
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    // The program waits for a step that never ends.
    const std::unique_ptr<SendProcess> process = SendProcess::Start(&LoadHanging);
    const pid_t pid = process ? process->Pid() : 0;
    (void)!::write(pipe_fds[1], &pid, sizeof pid);
    TReportData report;
    if (process) process->RunSendSteps(report, Files());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  pid_t sender = 0;
  ASSERT_EQ(::read(pipe_fds[0], &sender, sizeof sender), static_cast<ssize_t>(sizeof sender));
  ::close(pipe_fds[0]);
  ASSERT_GT(sender, 0);
  // Killed half-way through the step, not while it waits for a request.
  for (int i = 0; i < 500 && Read("hanging") != std::to_string(sender); ++i) ::usleep(10000);
  ASSERT_EQ(Read("hanging"), std::to_string(sender));
  EXPECT_TRUE(ProcessRuns(sender));
  // SIGKILL runs no destructors, so the program cannot end the sender itself on its way out.
  ASSERT_EQ(::kill(program, SIGKILL), 0);
  ASSERT_EQ(::waitpid(program, nullptr, 0), program);
  // The sender is no child of this test, so waitpid cannot reap it and it may linger as a zombie.
  // That is why ProcessRuns is asked, not ProcessExists. The 500 waits of 10 ms allow about 5
  // seconds.
  for (int i = 0; i < 500 && ProcessRuns(sender); ++i) ::usleep(10000);
  EXPECT_FALSE(ProcessRuns(sender));
}

TEST_F(SendProcessTest, AStepThatRaisesGivesTheErrorResultAndItsTraceAsThePassWritesIt) {
  const std::unique_ptr<SendProcess> process = SendProcess::Start(&LoadRaising);
  ASSERT_TRUE(process);
  TReportData report;
  EXPECT_EQ(process->RunSendSteps(report, Files()), std::optional<int32_t>(kReportErrorRaised));
  EXPECT_FALSE(report.KeptForLater);
  // An exception ends the step, not the process: the same process answers this second request,
  // with raised set and no archive path.
  const std::optional<TPacked> packed = process->PackReport(report, Files());
  ASSERT_TRUE(packed);
  EXPECT_TRUE(packed->raised);
  EXPECT_TRUE(packed->run_archive.empty());
  const QString log = env_.NewLogEntries().join(u'\n');
  for (const char* block : {"PrepareAndSendReport\r\nException: \r\n    ClassName = ECurlError\r\n"
                            "    Message   = the upload cannot start",
                            "PrepareAndSendReport\r\nException: \r\n    ClassName = EZipError\r\n"
                            "    Message   = the archive cannot be written"})
    EXPECT_TRUE(log.contains(QString::fromUtf8(block))) << block << "\n" << log.toStdString();
}

TEST_F(SendProcessTest, NoAnswerWhenTheProcessCannotLoadOrEndsHalfWay) {
  struct Case {
    const char* name;
    SendProcess::TLoader load;
    bool unloaded;
  };
  // Start succeeds in both cases and the first request gets no answer; only EndedUnloaded tells a
  // loader that raised from a later crash.
  for (const Case& c : {Case{"module not loaded", &LoadNothing, true}, Case{"crash in a step", &LoadCrashing, false}}) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<SendProcess> process = SendProcess::Start(c.load);
    ASSERT_TRUE(process);
    TReportData report;
    EXPECT_EQ(process->RunSendSteps(report, Files()), std::nullopt);
    EXPECT_EQ(process->EndedUnloaded(), c.unloaded);
    // The process is already reaped though the object still lives. Pid() has to keep the old
    // number for this check: kill(0, 0) would address the test's own process group and succeed.
    EXPECT_FALSE(ProcessExists(process->Pid()));
    // Every later request is refused at once.
    EXPECT_FALSE(process->SendPendingReports());
  }
  // Killed while it waits for a request.
  const std::unique_ptr<SendProcess> process = SendProcess::Start(&LoadRecording);
  ASSERT_TRUE(process);
  ASSERT_EQ(::kill(process->Pid(), SIGKILL), 0);
  // Writing to a closed pipe or socket raises SIGPIPE by default, which would end the test
  // program; the request has to return false instead.
  EXPECT_FALSE(process->SendPendingReports());
  EXPECT_FALSE(process->EndedUnloaded());
}

}  // namespace
}  // namespace tolvex::report
