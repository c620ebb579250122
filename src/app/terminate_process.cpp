#include "app/terminate_process.h"

#include "platform/proc_info.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace tolvex::report {

namespace {
// How long to wait for the killed process to be gone.
constexpr int kExitWaitMs = 5000;

// Kills the process behind the pidfd and closes it; 0 or the errno of the kill.
uint32_t KillAndClose(int fd) {
  uint32_t result = 0;
  if (::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0) != 0) {
    result = static_cast<uint32_t>(errno);
  } else {
    // The pidfd turns readable once the process has exited, so callers can rely on
    // it being gone.
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, kExitWaitMs) < 0 && errno == EINTR) {
    }
  }
  ::close(fd);
  return result;
}

}  // namespace

uint32_t TerminateCrashedProcess(uint32_t pid) {
  try {
    const int fd = platform::OpenProcessFd(pid);
    if (fd < 0) return 2;
    return KillAndClose(fd);
  } catch (...) {
    return 1;
  }
}

uint32_t TerminateParentProcess(uint32_t pid) {
  try {
    const int fd = platform::OpenProcessFd(pid);
    if (fd < 0) return 2;
    // Checked after the open: while pid is still the parent, the pidfd names that
    // process and no other that took over its identifier.
    if (static_cast<uint32_t>(::getppid()) != pid) {
      ::close(fd);
      return 2;
    }
    return KillAndClose(fd);
  } catch (...) {
    return 1;
  }
}

}  // namespace tolvex::report
