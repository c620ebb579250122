// A crash under a real pseudo-terminal, in a program that leads the terminal's session
// (as a program started in tmux, screen, ssh -t or a terminal's -e does). Ending that
// program hangs the terminal up and the kernel sends SIGHUP to its foreground group: the
// reporter must not be in it, and the report must still reach the collector.
#include "support/collector_peer.h"
#include "support/log_file.h"
#include "support/pipeline_support.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace tolvex::test {
namespace {

const QString kProduct = QStringLiteral(TOLVEX_PRODUCT_DIR "/crashing_product");
const QString kTolvex = QStringLiteral(TOLVEX_PRODUCT_DIR "/Tolvex");

// A program started as the leader of a new session whose controlling terminal is a fresh
// pseudo-terminal (its standard files are the terminal too). The test holds the
// terminal's master side open, so only the leader's end hangs the terminal up. Killed by
// its own PID when the object goes.
class TerminalLeader {
 public:
  TerminalLeader(const QStringList& argv, const QStringList& extra_env) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const std::string slave = ::ptsname(master_);
    std::vector<std::string> args, env;
    for (const QString& a : argv) args.push_back(a.toStdString());
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('=') + 1);
      bool replaced = false;
      for (const QString& x : extra_env) replaced = replaced || x.toStdString().rfind(name, 0) == 0;
      if (!replaced) env.push_back(entry);
    }
    for (const QString& x : extra_env) env.push_back(x.toStdString());
    std::vector<char*> argp, envp;
    for (std::string& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      const int terminal = ::open(slave.c_str(), O_RDWR);
      if (terminal < 0 || ::ioctl(terminal, TIOCSCTTY, 0) != 0) ::_exit(126);
      ::dup2(terminal, 0);
      ::dup2(terminal, 1);
      ::dup2(terminal, 2);
      if (terminal > 2) ::close(terminal);
      ::execve(argp[0], argp.data(), envp.data());
      ::_exit(127);
    }
  }
  ~TerminalLeader() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  TerminalLeader(const TerminalLeader&) = delete;
  TerminalLeader& operator=(const TerminalLeader&) = delete;

  bool Started() const { return pid_ > 0; }
  // The raw wait status, or nothing when it has not ended in time.
  std::optional<int> Wait(int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return status;
      }
      QThread::msleep(10);
    }
    return std::nullopt;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
};

std::string Describe(const std::optional<int>& status) {
  if (!status) return "still running";
  if (WIFSIGNALED(*status)) return "killed by signal " + std::to_string(WTERMSIG(*status));
  return "exit code " + std::to_string(WEXITSTATUS(*status));
}

class TerminalHangUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(dir_.Path() + "tmp");
    // The reporter outlives the program it reports: as its subreaper this test gets its
    // end status (killed by SIGHUP, or its own exit).
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0);
    CollectorOptions options;
    options.cert = certificates_.loopback_cert;
    options.key = certificates_.loopback_key;
    collector_ = std::make_unique<Collector>(dir_.File("stored"), options);
    WriteRegistryFile(dir_.File("hklm.reg"), QStringLiteral("127.0.0.1:%1").arg(collector_->port()), certificates_.ca);
  }
  void TearDown() override {
    if (reporter_ > 0) ::kill(reporter_, SIGKILL), ::waitpid(reporter_, nullptr, 0);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
  }
  QStringList Environment() const { return ProductRunEnvironment(dir_) + NoWindowSystem(); }
  QString Trace() const { return ReadLogEntries(dir_.File("trace.log")).join(u'\n'); }

  // The reporter's process id: the thread id of the first line it logged (its main thread).
  pid_t FindReporter() {
    static const QRegularExpression first(QStringLiteral("^\\S+ \\S+ \\[(\\d+)\\] "));
    for (int i = 0; i < 300 && reporter_ <= 0; ++i) {
      const auto m = first.match(QString::fromUtf8(ReadFileBytes(dir_.File("trace.log"))));
      if (m.hasMatch())
        reporter_ = m.captured(1).toInt();
      else
        QThread::msleep(100);
    }
    return reporter_;
  }

  // The reporter ends by itself with exit code 0, the collector has stored exactly one
  // report, and nothing of the dump is left anywhere in the temporary folder.
  void ExpectReportDelivered() {
    ASSERT_GT(FindReporter(), 0) << "the reporter wrote no trace line";
    std::optional<int> status;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!status && std::chrono::steady_clock::now() < end) {
      int raw = 0;
      if (::waitpid(reporter_, &raw, WNOHANG) == reporter_)
        status = raw;
      else
        QThread::msleep(20);
    }
    if (status) reporter_ = -1;
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "the reporter: " << Describe(status) << "\n"
        << Trace().toStdString();
    // The collector marks a request complete just after answering it.
    for (int i = 0; i < 100 && collector_->Received() < 1; ++i) QThread::msleep(50);
    EXPECT_EQ(collector_->Received(), 1) << Trace().toStdString();
    EXPECT_TRUE(Trace().contains(QStringLiteral("PrepareAndSendReport: Result = 0"))) << Trace().toStdString();
    QStringList left;
    for (QDirIterator it(dir_.Path() + "tmp", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
      if (QFileInfo(it.next()).fileName() == QLatin1String("Dump.dmp")) left << it.filePath();
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
  }

  TempDir dir_;
  Certificates certificates_{dir_.Path()};
  std::unique_ptr<Collector> collector_;
  pid_t reporter_ = -1;
};

TEST_F(TerminalHangUpTest, ProductLeadingItsTerminalCrashesAndTheReportIsStillDelivered) {
  TerminalLeader product({kProduct, QStringLiteral("silent")}, Environment());
  ASSERT_TRUE(product.Started());
  const auto status = product.Wait(60000);
  EXPECT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) << Describe(status);
  ExpectReportDelivered();
}

// A launcher without the catcher's care: a shell leading the terminal's session starts
// Tolvex as a member of its own, foreground, process group and is reported by it.
TEST_F(TerminalHangUpTest, LauncherThatKeepsTolvexInItsSessionIsCoveredByTolvexItself) {
  const QString archive = dir_.Path() + "tmp/kvCrReps/report.kvrep";
  TerminalLeader shell({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                        QStringLiteral("\"$0\" Action=sendreport ProcessID=$$ ThreadID=$$ \"FileName=%1\" "
                                       "\"exename=%2\" ExCode=11; exit 7")
                            .arg(archive, kProduct),
                        kTolvex},
                       Environment());
  ASSERT_TRUE(shell.Started());
  const auto status = shell.Wait(60000);
  EXPECT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) << Describe(status);
  ExpectReportDelivered();
}

}  // namespace
}  // namespace tolvex::test
