// Leaving the terminal session of whoever started this process, so that the session's
// terminal hanging up (its leader ending, the terminal window closing, an ssh
// connection dropping) cannot end this process half-way through its work.
#pragma once

namespace tolvex::platform {

enum class SessionDetach {
  kAlreadyLeader,   // it leads a session without a terminal already (a launcher gave it one)
  kNewSession,      // it now leads a session of its own, without a terminal
  kIgnoringHangUp,  // it cannot leave (it leads its process group, or the terminal's own
                    // session): SIGHUP is ignored instead
};

// Starts a session of its own when the process is not a session leader yet. Where it
// cannot (a process group leader, which setsid refuses, or the leader of a session that
// has a terminal) it ignores SIGHUP for the rest of its run instead, and programs it
// starts inherit that. Never fails.
SessionDetach DetachFromTerminalSession();

}  // namespace tolvex::platform
