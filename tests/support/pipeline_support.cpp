/*
 * Supports tests that run whole programs. Child forks and execs a program with an environment
 * merged from this process and the caller's entries, and hands back its raw wait status.
 * ProductRunEnvironment and NoWindowSystem build such entries, and WriteRegistryFile composes the
 * settings and leaves their text form to the registry fixture. The remaining functions unpack
 * archives and locate the dump tools.
 */
#include "support/pipeline_support.h"

#include "support/registry_fixture.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/test_scrambler.h"

#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace tolvex::test {

namespace {

// An inherited entry is dropped when its name, the part before '=', matches an extra one, so each
// replaced name occurs once. With "A=1" inherited and "A=2" extra, only "A=2" is left.
std::vector<std::string> MergedEnvironment(const QStringList& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const QString& x : extra) replaced = replaced || x.toStdString().substr(0, x.indexOf(u'=')) == name;
    if (!replaced) env.push_back(entry);
  }
  for (const QString& x : extra) env.push_back(x.toStdString());
  return env;
}

}  // namespace

Child::Child(const QStringList& argv, const QStringList& extra_env) {
  std::vector<std::string> args;
  for (const QString& a : argv) args.push_back(a.toStdString());
  // `args` and `env` own the bytes that the pointer lists refer to, so both must stay unchanged
  // until execve. All of it is built before the fork, because in a child of a threaded process
  // allocating memory could deadlock.
  const std::vector<std::string> env = MergedEnvironment(extra_env);
  std::vector<char*> argp, envp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    const int null = open("/dev/null", O_RDONLY);
    // With /dev/null as stdin the program reads an end of file at once and cannot wait on the
    // test's terminal.
    dup2(null, 0);
    // execve does not search PATH, so the first argument must be a path to the program.
    execve(argp[0], argp.data(), envp.data());
    // Reached only when execve failed. _exit skips the exit handlers and stream buffers copied
    // from the test process, which exit would run and flush a second time.
    _exit(127);
  }
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

Child::~Child() {
  if (!reaped_ && pid_ > 0) {
    // SIGKILL cannot be caught or ignored, so the blocking wait that follows does not depend on
    // the program's cooperation.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

// The status is handed out once: after that reaped_ is set, and a further call returns nothing at
// once.
std::optional<int> Child::Wait(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!reaped_) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      return status;
    }
    if (r < 0 && errno != EINTR) return std::nullopt;
    // Checked after waitpid, so a process that has already ended is reported even with a timeout
    // of 0.
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    QThread::msleep(10);
  }
  return std::nullopt;
}

bool Child::Running() { return !reaped_ && waitpid(pid_, nullptr, WNOHANG) == 0; }

QStringList ProductRunEnvironment(const TempDir& dir) {
  return {"TMPDIR=" + dir.Path() + "tmp",
          "XDG_STATE_HOME=" + dir.Path() + "state",
          "NORVA_ALLUSERS_DIR=" + dir.Path() + "allusers",
          "NORVA_HKLM_FILE=" + dir.File("hklm.reg"),
          "NORVA_HKCU_FILE=" + dir.File("hkcu.reg"),
          "NORVA_LOG_FILE=" + dir.File("trace.log"),
          "NORVA_SETTINGS_FILE=" + dir.File("settings.ini")};
}

QStringList NoWindowSystem() {
  // The variables are set to empty rather than removed; as extra entries they take the place of
  // inherited ones.
  return {QStringLiteral("QT_QPA_PLATFORM="), QStringLiteral("DISPLAY="), QStringLiteral("WAYLAND_DISPLAY=")};
}

void WriteRegistryFile(const QString& path, const QString& report_server, const QString& ca_file,
                       const std::vector<std::pair<QString, QString>>& extra) {
  TolvexSettings settings{
      {QStringLiteral("ReportServer"), report_server},
      {QStringLiteral("UploadKey"), ScrambleForTest(QString::fromLatin1(kMadeUpUploadKey))},
      {QStringLiteral("ArchivePassword"), ScrambleForTest(QString::fromLatin1(kMadeUpArchivePassword))},
      {QStringLiteral("ScrambleAlphabet"), TestAlphabet()},
      {QStringLiteral("ScrambleTable"), TestTable()}};
  if (!ca_file.isEmpty()) settings.emplace_back(QStringLiteral("TrustedCAFile"), ca_file);
  // Extra settings are appended, not merged: a name already in the list is written a second time.
  settings.insert(settings.end(), extra.begin(), extra.end());
  WriteFileBytes(path, LoggingOnRegistryText(settings));
}

bool UnzipEntry(const QString& archive, const QString& password, const QString& entry, const QString& folder) {
  // -o overwrites existing files without asking, so unzip does not stop at a question.
  return RunCommand({QStringLiteral("unzip"), QStringLiteral("-o"), QStringLiteral("-P"), password, archive, entry,
                     QStringLiteral("-d"), folder})
             .exit_code == 0;
}

QString StackwalkTool(const QString& name) {
  return QStringLiteral(TOLVEX_SOURCE_DIR "/build/tools/node_modules/minidump/bin/linux-x64/") + name;
}

bool HaveLldb() {
  return QFile::exists(QStringLiteral("/usr/bin/lldb-14")) || QFile::exists(QStringLiteral("/usr/bin/lldb"));
}

}  // namespace tolvex::test
