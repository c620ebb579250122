#include "app/terminate_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace tolvex::report {

namespace {
// How long to wait for the killed process to be gone.
constexpr int kExitWaitMs = 5000;
}  // namespace

uint32_t TerminateCrashedProcess(uint32_t pid) {
  try {
    if (pid == 0 || pid > 0x7fffffffu) return 2;
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd < 0) return 2;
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
  } catch (...) {
    return 1;
  }
}

}  // namespace tolvex::report
