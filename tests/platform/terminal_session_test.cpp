// Leaving the launcher's terminal session, in child processes placed as a launcher
// would place them.
#include "platform/terminal_session.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using tolvex::platform::DetachFromTerminalSession;
using tolvex::platform::SessionDetach;

enum class Placement { kGroupMember, kGroupLeader, kSessionLeader };

// Runs the detach in a child placed as asked and exits with the outcome's number plus 10;
// 1 when it claims a new session it does not lead. A child that ignores the hang-up
// first sends itself SIGHUP, which must not end it.
int OutcomeInChild(Placement placement) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (placement == Placement::kGroupLeader) ::setpgid(0, 0);
    if (placement == Placement::kSessionLeader) ::setsid();
    const pid_t session_before = ::getsid(0);
    const SessionDetach outcome = DetachFromTerminalSession();
    if (outcome == SessionDetach::kNewSession && (::getsid(0) != ::getpid() || session_before == ::getpid()))
      ::_exit(1);
    if (outcome == SessionDetach::kIgnoringHangUp) ::kill(::getpid(), SIGHUP);
    ::_exit(10 + static_cast<int>(outcome));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(TerminalSession, EachPlacementEndsOutOfReachOfTheHangUp) {
  const struct {
    Placement placement;
    SessionDetach expected;
  } cases[] = {
      {Placement::kGroupMember, SessionDetach::kNewSession},       // started by a plain launcher
      {Placement::kGroupLeader, SessionDetach::kIgnoringHangUp},   // a job-control shell's job
      {Placement::kSessionLeader, SessionDetach::kAlreadyLeader},  // a launcher that called setsid
  };
  for (const auto& c : cases)
    EXPECT_EQ(OutcomeInChild(c.placement), 10 + static_cast<int>(c.expected)) << static_cast<int>(c.placement);
}

}  // namespace
