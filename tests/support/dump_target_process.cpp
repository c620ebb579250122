#include "support/dump_target_process.h"

#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace tolvex::test {

namespace {

constexpr int kReadyTimeoutMs = 15000;

long NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

DumpTarget::DumpTarget(const QStringList& args) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  std::vector<std::string> storage{DUMP_TARGET};
  for (const QString& a : args) storage.push_back(a.toStdString());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  const int rc = ::posix_spawn(&pid_, DUMP_TARGET, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (rc != 0) {
    pid_ = -1;
    ::close(out[0]);
    return;
  }
  std::string line;
  const long deadline = NowMs() + kReadyTimeoutMs;
  while (line.find('\n') == std::string::npos && NowMs() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[128];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<size_t>(n));
  }
  ::close(out[0]);
  int pid = 0, tid = 0;
  unsigned long long record = 0;
  if (std::sscanf(line.c_str(), "READY %d %d %llx", &pid, &tid, &record) == 3 && pid == pid_) {
    tid_ = tid;
    record_ = record;
    ready_ = true;
  }
}

DumpTarget::~DumpTarget() {
  if (pid_ <= 0 || reaped_) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

bool DumpTarget::WaitKilled(int timeout_ms) {
  if (pid_ <= 0 || reaped_) return false;
  const long deadline = NowMs() + timeout_ms;
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) break;
    if (r < 0 || NowMs() > deadline) return false;
    ::usleep(10000);
  }
  reaped_ = true;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool DumpTarget::Alive() const {
  if (pid_ <= 0 || reaped_) return false;
  QFile status(QStringLiteral("/proc/%1/stat").arg(pid_));
  if (!status.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = status.readAll();
  const qsizetype close = text.lastIndexOf(')');
  return close > 0 && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

int DumpTarget::TracerPid() const {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid_));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("TracerPid:")) return line.mid(10).trimmed().toInt();
  return -1;
}

int RunProgram(const QString& program, const QStringList& args, QByteArray* output, int timeout_ms, bool merge_stderr) {
  QProcess process;
  process.setProcessChannelMode(merge_stderr ? QProcess::MergedChannels : QProcess::SeparateChannels);
  if (!merge_stderr) process.setStandardErrorFile(QProcess::nullDevice());
  process.start(program, args);
  if (!process.waitForStarted(10000)) return -1;
  if (!process.waitForFinished(timeout_ms)) {
    process.kill();
    process.waitForFinished(5000);
    return -1;
  }
  *output = process.readAllStandardOutput();
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

}  // namespace tolvex::test
