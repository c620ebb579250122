// The dump step's result codes, its check order, its trace line and what it does to the
// crashed process on each path.
#include "report/make_dump.h"
#include "host/log.h"
#include "platform/error.h"
#include "support/dump_target_process.h"
#include "support/minidump_file.h"
#include "support/registry_fixture.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/syscall.h>

#include <atomic>
#include <csignal>

// Another program that takes the lock of the dump file the very moment the dump step lets
// go of a descriptor of it: closing one is the only gap a separate "is it locked?" look
// leaves before the truncating open. The hook is armed by one test only.
namespace {

std::atomic<bool> g_close_hook_armed{false};
QByteArray g_close_hook_path;
int g_close_hook_go = -1;    // the holder locks when a byte arrives here
int g_close_hook_done = -1;  // and answers here once it holds the lock

}  // namespace

extern "C" int close(int fd) {
  bool lock_after = false;
  if (g_close_hook_armed.load()) {
    char link[4096];
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(proc.constData(), link, sizeof link);
    lock_after = n > 0 && QByteArray(link, static_cast<int>(n)) == g_close_hook_path;
  }
  const int result = static_cast<int>(::syscall(SYS_close, fd));
  if (lock_after && g_close_hook_armed.exchange(false)) {
    char byte = 1;
    if (::write(g_close_hook_go, &byte, 1) == 1) (void)::read(g_close_hook_done, &byte, 1);
  }
  return result;
}

using tolvex::report::TReportData;
using tolvex::test::DumpTarget;

namespace {

// The dump step as its result code.
int32_t DumpCode(const QString& dump_path, const TReportData& report) {
  return static_cast<int32_t>(tolvex::report::MakeDump(dump_path.toStdString(), report));
}

class MakeDumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tolvex::host::ApplyLoggingSwitchFromRegistry();
    tolvex::report::SetDumpFunctionsMissingForTest(false);
  }
  void TearDown() override {
    tolvex::report::SetDumpFunctionsMissingForTest(false);
    tolvex::host::SetLoggingEnabled(false, false);
  }
  QStringList Entries() const { return logging_.Entries(); }
  static TReportData ReportFor(const DumpTarget& target) {
    TReportData r;
    r.ProcessID = static_cast<uint32_t>(target.Pid());
    r.ThreadID = static_cast<uint32_t>(target.CrashedThread());
    r.ExPointers = target.ExceptionPointers();
    r.FileName = "/nowhere/report.zip";
    r.ExCode = 11;
    return r;
  }

  tolvex::test::TempDir dir_;
  tolvex::test::LoggingOnMachine logging_{dir_.Path()};
};

// The identifier checks come first, in a fixed order, and touch neither file nor process.
TEST_F(MakeDumpTest, IdentifierChecksInOrderLeaveEverythingAlone) {
  DumpTarget target;
  ASSERT_TRUE(target.Ready());
  const uint32_t pid = static_cast<uint32_t>(target.Pid());
  const uint32_t tid = static_cast<uint32_t>(target.CrashedThread());
  struct Case {
    uint32_t pid, tid;
    const char* file_name;
    int32_t expected;
  } cases[] = {
      {0, 0, "r.zip", 6}, {0, tid, "", 6}, {pid, 0, "", 5}, {pid, 0, "r.zip", 5}, {pid, tid, "", 4},
  };
  const QString dump = dir_.File(QStringLiteral("Dump.dmp"));
  for (const Case& c : cases) {
    TReportData r;
    r.ProcessID = c.pid;
    r.ThreadID = c.tid;
    r.FileName = c.file_name;
    r.ExPointers = target.ExceptionPointers();
    EXPECT_EQ(DumpCode(dump, r), c.expected) << c.pid << " " << c.tid << " '" << c.file_name << "'";
  }
  EXPECT_FALSE(QFile::exists(dump));
  EXPECT_TRUE(target.Alive());
  EXPECT_TRUE(Entries().isEmpty());
}

TEST_F(MakeDumpTest, ProcessAlreadyGoneGivesCode2AndTraceLine) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  TReportData r;
  r.ProcessID = static_cast<uint32_t>(child);
  r.ThreadID = static_cast<uint32_t>(child);
  r.FileName = "r.zip";
  const QString dump = dir_.File(QStringLiteral("Dump.dmp"));
  EXPECT_EQ(DumpCode(dump, r), 2);
  EXPECT_FALSE(QFile::exists(dump));
  EXPECT_EQ(Entries(), QStringList{QStringLiteral("MakeDump: OpenProcess failed with error = 3")});
}

// A dump that cannot be written still ends the crashed process.
TEST_F(MakeDumpTest, UnwritableDumpGivesCode7AndKillsTheProcess) {
  ASSERT_EQ(::symlink("/dev/null", dir_.File(QStringLiteral("link.dmp")).toLocal8Bit().constData()), 0);
  const QString locked = dir_.File(QStringLiteral("locked.dmp"));
  tolvex::test::WriteFileBytes(locked, "kept");
  const int holder = ::open(locked.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  const QString paths[] = {dir_.File(QStringLiteral("missing/Dump.dmp")), dir_.File(QStringLiteral("link.dmp")),
                           locked};
  for (const QString& path : paths) {
    DumpTarget target;
    ASSERT_TRUE(target.Ready());
    EXPECT_EQ(DumpCode(path, ReportFor(target)), 7) << path.toStdString();
    EXPECT_TRUE(target.WaitKilled()) << path.toStdString();
  }
  ::close(holder);
  EXPECT_EQ(tolvex::test::ReadFileBytes(locked), QByteArray("kept"));
  EXPECT_EQ(Entries().size(), 3);
}

// Everything the dump holds is read before the crashed process may be ended: when the
// step's callback comes, the threads run again untraced and the file is still empty, and
// the dump written after the process has gone is whole.
TEST_F(MakeDumpTest, TheProcessCanBeEndedBeforeTheFileIsWritten) {
  DumpTarget target;
  ASSERT_TRUE(target.Ready());
  const QString dump = dir_.File(QStringLiteral("Dump.dmp"));
  const TReportData r = ReportFor(target);
  int tracer_then = -1;
  qint64 size_then = -1;
  const bool written =
      tolvex::report::WriteMiniDump(dump.toStdString(), -1, r.ProcessID, r.ThreadID, r.ExPointers, [&] {
        tracer_then = target.TracerPid();
        size_then = QFileInfo(dump).size();
        ::kill(target.Pid(), SIGKILL);
        EXPECT_TRUE(target.WaitKilled());
      });
  EXPECT_TRUE(written);
  EXPECT_EQ(tracer_then, 0);
  EXPECT_EQ(size_then, 0);
  const tolvex::test::MinidumpFile file = tolvex::test::ReadMinidump(tolvex::test::ReadFileBytes(dump));
  ASSERT_TRUE(file.valid) << file.problem.toStdString();
  EXPECT_TRUE(file.has_exception);
  EXPECT_FALSE(file.threads.empty());
}

// A file another program locks is never truncated: the lock is taken on the descriptor
// the file is cut through, so there is no moment between looking and truncating.
TEST_F(MakeDumpTest, LockTakenByAnotherProgramNeverLetsTheFileBeTruncated) {
  const QString path = dir_.File(QStringLiteral("Dump.dmp"));
  tolvex::test::WriteFileBytes(path, "kept");
  int go[2], done[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    char byte;
    if (::read(go[0], &byte, 1) != 1) ::_exit(1);
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY);
    const char locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
    if (::write(done[1], &locked, 1) != 1) ::_exit(1);
    ::pause();  // holds the lock until the test ends it
    ::_exit(0);
  }
  ASSERT_GT(holder, 0);
  g_close_hook_path = path.toLocal8Bit();
  g_close_hook_go = go[1];
  g_close_hook_done = done[0];
  g_close_hook_armed = true;

  DumpTarget target;
  ASSERT_TRUE(target.Ready());
  const int32_t code = DumpCode(path, ReportFor(target));
  g_close_hook_armed = false;
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  for (const int fd : {go[0], go[1], done[0], done[1]}) ::close(fd);

  const QByteArray content = tolvex::test::ReadFileBytes(path);
  if (code == 7)
    EXPECT_EQ(content, QByteArray("kept")) << "refused as locked, but truncated all the same";
  else
    EXPECT_TRUE(code == 0 && content.startsWith("MDMP")) << code;
  EXPECT_TRUE(target.WaitKilled());
}

TEST_F(MakeDumpTest, MissingWriterRaisesAndLeavesTheProcessUntouched) {
  DumpTarget target;
  ASSERT_TRUE(target.Ready());
  tolvex::report::SetDumpFunctionsMissingForTest(true);
  const QString dump = dir_.File(QStringLiteral("Dump.dmp"));
  EXPECT_THROW(DumpCode(dump, ReportFor(target)), tolvex::Error);
  EXPECT_TRUE(target.Alive());
  EXPECT_EQ(target.TracerPid(), 0);
  EXPECT_FALSE(QFile::exists(dump));
}

// Without the right to trace (another, unprivileged user) the attach is refused: code 7,
// and that user cannot end the process either.
TEST_F(MakeDumpTest, RefusedAttachGivesCode7) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  DumpTarget target;
  ASSERT_TRUE(target.Ready());
  ASSERT_EQ(::chmod(dir_.Path().toLocal8Bit().constData(), 0711), 0);
  const QString out = dir_.File(QStringLiteral("shared/"));
  ASSERT_EQ(::mkdir(out.toLocal8Bit().constData(), 0777), 0);
  ASSERT_EQ(::chmod(out.toLocal8Bit().constData(), 0777), 0);
  QByteArray output;
  const int rc = tolvex::test::RunProgram(
      QStringLiteral("/usr/bin/setpriv"),
      {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
       QStringLiteral("--inh-caps=-all"), QStringLiteral(DUMP_REPORTER), QString::number(target.Pid()),
       QString::number(target.CrashedThread()), QString::number(target.ExceptionPointers(), 16),
       out + QStringLiteral("Dump.dmp")},
      &output);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(output.trimmed(), QByteArray("7"));
  EXPECT_TRUE(target.Alive());
  EXPECT_EQ(target.TracerPid(), 0);
}

// The step passes whether or not the account holds the capability.
TEST(EnableProcessPrivilege, PassesWithOrWithoutTheCapability) {
  EXPECT_TRUE(tolvex::report::EnableProcessPrivilege());
}

}  // namespace
