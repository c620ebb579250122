// Ending the crashed process once its report no longer needs it alive.
#pragma once

#include <cstdint>

namespace tolvex::platform {

// The result of a termination. Any other value is the errno of a kill that failed after
// the process was opened. Code 1, an unexpected error, is not produced: nothing on these
// paths raises.
enum class TerminateResult : uint32_t {
  kTerminated = 0,  // killed, and gone when the call returns
  kOpenFailed = 2,  // the process cannot be opened (or, for the parent, is not the parent)
};

// Kills the process through a pidfd and waits (up to a few seconds) until it is gone.
// Linux cannot set another process's exit code: the process ends by SIGKILL.
TerminateResult TerminateCrashedProcess(uint32_t pid) noexcept;

// The same for the crashed process once its report is done: it is killed only while it
// is still this program's parent. The dump step has usually ended it long before (the
// upload runs after it), and the identifier of a process that is gone may already name
// an unrelated one. kOpenFailed when pid is not (or no longer) the parent.
TerminateResult TerminateParentProcess(uint32_t pid) noexcept;

}  // namespace tolvex::platform
