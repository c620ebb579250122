#include "platform/terminal_session.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace tolvex::platform {

namespace {

bool HasControllingTerminal() {
  const int fd = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

SessionDetach IgnoreHangUp() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGHUP, &ignore, nullptr);
  return SessionDetach::kIgnoringHangUp;
}

}  // namespace

SessionDetach DetachFromTerminalSession() {
  if (::getsid(0) == ::getpid())
    // Started as the leader of a terminal's session (a terminal's -e): the hang-up comes to us.
    return HasControllingTerminal() ? IgnoreHangUp() : SessionDetach::kAlreadyLeader;
  if (::setsid() >= 0) return SessionDetach::kNewSession;
  // EPERM: this process leads its group (a shell with job control started it).
  return IgnoreHangUp();
}

}  // namespace tolvex::platform
