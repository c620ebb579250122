// Ending the crashed process once its report no longer needs it alive.
#pragma once

#include <cstdint>

namespace tolvex::report {

// Kills the process through a pidfd. 0 when it was killed (and is gone, waited for up
// to a few seconds), 2 when it could not be opened, the errno of the kill when that
// failed, 1 on any other error. Linux cannot set another process's exit code: the
// process ends by SIGKILL. Never raises.
uint32_t TerminateCrashedProcess(uint32_t pid);

// The same for the crashed process once its report is done: it is killed only while it
// is still this program's parent. The dump step has usually ended it long before (the
// upload runs after it), and the identifier of a process that is gone may already name
// an unrelated one. 2 when pid is not (or no longer) the parent.
uint32_t TerminateParentProcess(uint32_t pid);

}  // namespace tolvex::report
