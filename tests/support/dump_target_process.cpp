/*
 * Starts the fixture with both its standard streams on pipes and exchanges text lines with it. The
 * constructor spawns it and waits for the READY line, which fills in the thread, the record and
 * the ready flag; Command later uses the same pipes. ReadLine is the one reader, and what it reads
 * past a line end waits in unread_ for the next call. The pid and the reaped flag decide whether
 * the process may still be waited for or signalled. RunProgram stands apart and runs a program to
 * its end through QProcess.
 */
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

// Whole milliseconds on the monotonic clock, so setting the system time cannot stretch or cut a
// deadline.
long NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// Reads from `fd` into `text` until it holds a whole line or the time is up; the line
// without its end, the rest left in `text`.
std::string ReadLine(int fd, std::string* text, int timeout_ms) {
  const long deadline = NowMs() + timeout_ms;
  while (text->find('\n') == std::string::npos && NowMs() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // Short slices of 100 ms bring the loop back to the deadline check; a slice without data and
    // an interrupted poll both just go round again.
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[128];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // Zero means that the write end is closed, so no further bytes can come.
    if (n <= 0) break;
    text->append(buffer, static_cast<size_t>(n));
  }
  const size_t eol = text->find('\n');
  // A partial line stays in `text` for a later call.
  if (eol == std::string::npos) return {};
  std::string line = text->substr(0, eol);
  text->erase(0, eol + 1);
  return line;
}

}  // namespace

DumpTarget::DumpTarget(const QStringList& args) {
  int out[2], in[2];
  // Close-on-exec keeps the pipes' own descriptors out of the child; the copies made by dup2 lose
  // that flag and survive as its stdin and stdout. Otherwise the child would hold a write end of
  // its own stdin and never see it end.
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  if (::pipe2(in, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return;
  }
  std::vector<std::string> storage{DUMP_TARGET};
  for (const QString& a : args) storage.push_back(a.toStdString());
  std::vector<char*> argv;
  // The pointers go into the strings themselves, so they are taken only once `storage` has stopped
  // growing.
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  const int rc = ::posix_spawn(&pid_, DUMP_TARGET, &actions, nullptr, argv.data(), environ);
  // The child's ends are closed here, so that reading its stdout comes to an end when the child
  // does.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(in[0]);
  from_child_ = out[0];
  to_child_ = in[1];
  if (rc != 0) {
    pid_ = -1;
    return;
  }
  const std::string line = ReadLine(from_child_, &unread_, kReadyTimeoutMs);
  int pid = 0, tid = 0;
  unsigned long long record = 0;
  // All three fields must parse and the pid must be the spawned one: "READY 70 71 1f" is taken
  // only from process 70, and gives thread 71 and record 0x1f.
  if (std::sscanf(line.c_str(), "READY %d %d %llx", &pid, &tid, &record) == 3 && pid == pid_) {
    tid_ = tid;
    record_ = record;
    ready_ = true;
  }
}

DumpTarget::~DumpTarget() {
  if (to_child_ >= 0) ::close(to_child_);
  if (from_child_ >= 0) ::close(from_child_);
  // A reaped pid may already belong to another process, so it must not be signalled.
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
  // The name in parentheses may itself hold a ')', so the last one counts. In "7 (x) Z 1" it is at
  // index 4, and the state letter is two further on, at 6.
  return close > 0 && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

int DumpTarget::TracerPid() const {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid_));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("TracerPid:")) return line.mid(10).trimmed().toInt();
  return -1;
}

QByteArray DumpTarget::Command(const QByteArray& command, int timeout_ms) {
  if (to_child_ < 0 || !Alive()) return {};
  const QByteArray line = command + '\n';
  if (::write(to_child_, line.constData(), static_cast<size_t>(line.size())) != line.size()) return {};
  return QByteArray::fromStdString(ReadLine(from_child_, &unread_, timeout_ms));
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
