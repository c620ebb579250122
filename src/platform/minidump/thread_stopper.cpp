#include "platform/minidump/thread_stopper.h"

#include "platform/minidump/dump_error.h"
#include "platform/minidump/process_maps.h"

#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>

namespace tolvex::minidump {

namespace {

std::vector<pid_t> ListThreads(pid_t pid) {
  std::vector<pid_t> tids;
  DIR* dir = ::opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (!dir) return tids;
  while (const dirent* e = ::readdir(dir)) {
    char* end = nullptr;
    const long tid = std::strtol(e->d_name, &end, 10);
    if (tid > 0 && end && *end == '\0') tids.push_back(static_cast<pid_t>(tid));
  }
  ::closedir(dir);
  return tids;
}

// A thread that does not reach its stop in this time is left out of the dump.
constexpr long kStopDeadlineMs = 5000;

long ElapsedMicroseconds(const timespec& since) {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - since.tv_sec) * 1000000 + (now.tv_nsec - since.tv_nsec) / 1000;
}

long ElapsedMs(const timespec& since) { return ElapsedMicroseconds(since) / 1000; }

// How long the wait for stops hands the processor on before it sleeps between looks.
constexpr long kSpinMicroseconds = 1000;

[[noreturn]] void ThrowAttachFailed(pid_t pid, int error) {
  throw DumpError("attaching to process " + std::to_string(static_cast<uint32_t>(pid)) +
                  " failed with error = " + std::to_string(error));
}

}  // namespace

size_t CountThreads(pid_t pid) {
  std::string status;
  if (!ReadWholeFile("/proc/" + std::to_string(pid) + "/status", &status, 64 * 1024)) return 0;
  const size_t at = status.find("\nThreads:");
  if (at == std::string::npos) return 0;
  return static_cast<size_t>(std::strtoul(status.c_str() + at + 9, nullptr, 10));
}

void ThreadStopper::Attach(pid_t pid) {
  Detach();
  pid_ = pid;
  int first_error = 0;
  std::unordered_set<pid_t> held;  // a look-up per listed thread stays cheap with many threads
  // Seizing is repeated until every thread is held: a thread that runs can still start
  // another one until it is stopped itself.
  timespec started{};
  ::clock_gettime(CLOCK_MONOTONIC, &started);
  std::vector<pid_t> listed = ListThreads(pid);
  for (int round = 0; round < 1000; ++round) {
    bool added = false;
    tracees_.reserve(tracees_.size() + listed.size());
    held.reserve(held.size() + listed.size());
    for (pid_t tid : listed) {
      if (held.count(tid)) continue;
      if (::ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0) {
        if (!first_error) first_error = errno;
        continue;  // the thread ended meanwhile, or we may not trace it
      }
      tracees_.push_back({tid});
      held.insert(tid);
      added = true;
      if (::ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0) tracees_.back().gone = true;
    }
    if (!added && round > 0) break;
    WaitForStops(started);
    // The threads held are stopped now and start no other: when the process counts no
    // more threads than that, none is missing, and the long listing is not read again.
    const size_t stopped = static_cast<size_t>(
        std::count_if(tracees_.begin(), tracees_.end(), [](const Tracee& t) { return t.stopped && !t.gone; }));
    if (stopped > 0 && CountThreads(pid) == stopped) break;
    listed = ListThreads(pid);
  }
  if (tracees_.empty()) {
    pid_ = 0;
    ThrowAttachFailed(pid, first_error ? first_error : ESRCH);
  }
  if (StoppedThreads().empty()) {
    Detach();
    ThrowAttachFailed(pid, ESRCH);
  }
}

void ThreadStopper::WaitForStops(const timespec& started) {
  timespec waiting_since{};
  ::clock_gettime(CLOCK_MONOTONIC, &waiting_since);
  for (;;) {
    bool waiting = false;
    bool progressed = false;
    for (Tracee& t : tracees_) {
      if (t.stopped || t.gone) continue;
      int status = 0;
      const pid_t r = ::waitpid(t.tid, &status, __WALL | WNOHANG);
      if (r == 0) {
        waiting = true;
        continue;
      }
      progressed = true;
      if (r < 0) {
        if (errno == EINTR) {
          waiting = true;
          continue;
        }
        t.gone = true;
      } else if (WIFSTOPPED(status)) {
        t.stopped = true;
        // A signal-delivery stop came before our interrupt: hand the signal back on detach.
        const int sig = WSTOPSIG(status);
        if ((status >> 16) == 0 && sig != SIGTRAP && sig != SIGSTOP) t.pending_signal = sig;
      } else {
        t.gone = true;  // exited or killed
      }
    }
    if (!waiting) return;
    if (ElapsedMs(started) > kStopDeadlineMs) return;
    if (!progressed) {
      // A thread reaches its stop within microseconds once it runs: for the first
      // millisecond the processor is only handed on, as a sleep would end far later.
      if (ElapsedMicroseconds(waiting_since) < kSpinMicroseconds) {
        ::sched_yield();
      } else {
        timespec pause{0, 50 * 1000};
        ::nanosleep(&pause, nullptr);
      }
    }
  }
}

void ThreadStopper::Detach() {
  for (const Tracee& t : tracees_) {
    if (t.gone) continue;
    // A thread that has not reported its stop yet is detached all the same; the kernel
    // drops the pending interrupt with the tracer.
    ::ptrace(PTRACE_DETACH, t.tid, nullptr, reinterpret_cast<void*>(static_cast<long>(t.pending_signal)));
  }
  tracees_.clear();
  pid_ = 0;
}

std::vector<pid_t> ThreadStopper::StoppedThreads() const {
  std::vector<pid_t> tids;
  tids.reserve(tracees_.size());
  for (const Tracee& t : tracees_)
    if (t.stopped && !t.gone) tids.push_back(t.tid);
  return tids;
}

}  // namespace tolvex::minidump
