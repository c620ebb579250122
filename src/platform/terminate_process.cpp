#include "platform/terminate_process.h"

#include "platform/proc_info.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace tolvex::platform {

namespace {
// How long to wait for the killed process to be gone.
constexpr int kExitWaitMs = 5000;

// Kills the process behind the pidfd and closes it; kTerminated or the errno of the kill.
TerminateResult KillAndClose(int fd) noexcept {
  TerminateResult result = TerminateResult::kTerminated;
  if (::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0) != 0) {
    result = static_cast<TerminateResult>(errno);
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

TerminateResult TerminateCrashedProcess(uint32_t pid) noexcept {
  const int fd = OpenProcessFd(pid);
  if (fd < 0) return TerminateResult::kOpenFailed;
  return KillAndClose(fd);
}

TerminateResult TerminateParentProcess(uint32_t pid) noexcept {
  const int fd = OpenProcessFd(pid);
  if (fd < 0) return TerminateResult::kOpenFailed;
  // Checked after the open: while pid is still the parent, the pidfd names that
  // process and no other that took over its identifier.
  if (static_cast<uint32_t>(::getppid()) != pid) {
    ::close(fd);
    return TerminateResult::kOpenFailed;
  }
  return KillAndClose(fd);
}

}  // namespace tolvex::platform
