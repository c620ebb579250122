// Holds every thread of a process stopped for the time of a dump: each thread listed in
// /proc/<pid>/task is seized and interrupted and waited for, then again for threads born
// meanwhile until the process counts no thread that is not stopped; Detach lets them all
// run again. Attach and detach must happen on the same thread of the caller, as ptrace
// requires.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <vector>

namespace tolvex::minidump {

// The "Threads:" count of /proc/<pid>/status, or 0 when it cannot be read.
size_t CountThreads(pid_t pid);

class ThreadStopper {
 public:
  ThreadStopper() = default;
  ~ThreadStopper() { Detach(); }
  ThreadStopper(const ThreadStopper&) = delete;
  ThreadStopper& operator=(const ThreadStopper&) = delete;

  // Raises DumpError ("attaching to process <pid> failed with error = <errno>") when not
  // even one thread could be seized and stopped (attach refused, process gone); nothing
  // is left attached then. Threads that end while they are being stopped are dropped.
  void Attach(pid_t pid);
  // Resumes every stopped thread, re-delivering a signal that arrived meanwhile.
  void Detach();

  pid_t Pid() const { return pid_; }
  // The threads stopped now, in /proc order.
  std::vector<pid_t> StoppedThreads() const;

 private:
  struct Tracee {
    pid_t tid;
    bool stopped = false;
    bool gone = false;
    int pending_signal = 0;
  };
  // Waits for the stops of the threads seized, for at most the stop deadline after `started`.
  void WaitForStops(const timespec& started);

  pid_t pid_ = 0;
  std::vector<Tracee> tracees_;
};

}  // namespace tolvex::minidump
