// The crash fixture run as a child process: started, waited for until its handler says
// READY, and killed by its PID when the test is done with it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace tolvex::test {

class DumpTarget {
 public:
  // Starts the fixture with the given arguments and waits (bounded) for its crash.
  explicit DumpTarget(const QStringList& args = {});
  ~DumpTarget();
  DumpTarget(const DumpTarget&) = delete;
  DumpTarget& operator=(const DumpTarget&) = delete;

  bool Ready() const { return ready_; }
  pid_t Pid() const { return pid_; }
  pid_t CrashedThread() const { return tid_; }
  uint64_t ExceptionPointers() const { return record_; }

  // Waits up to `timeout_ms` for the process to end; true when SIGKILL ended it.
  bool WaitKilled(int timeout_ms = 10000);
  // True while the process runs (not ended, not reaped).
  bool Alive() const;
  // The TracerPid line of its status: 0 when nobody is attached.
  int TracerPid() const;
  // Sends one command to a fixture started with commands on (see dump_target.cpp) and
  // returns its answer line; empty when none came within the time.
  QByteArray Command(const QByteArray& command, int timeout_ms = 10000);

 private:
  pid_t pid_ = -1;
  pid_t tid_ = 0;
  uint64_t record_ = 0;
  bool ready_ = false;
  bool reaped_ = false;
  int to_child_ = -1;    // its stdin
  int from_child_ = -1;  // its stdout
  std::string unread_;   // read from its stdout, not answered yet
};

// Runs a program with a deadline; returns its exit code (-1 on a timeout or start
// failure) and its standard output (and error when `merge_stderr`).
int RunProgram(const QString& program, const QStringList& args, QByteArray* output, int timeout_ms = 60000,
               bool merge_stderr = false);

}  // namespace tolvex::test
