// The dialog lives in a program of its own, "TolvexDialog" beside Tolvex: the silent action
// then loads no window-system library at all. Tolvex reads the action first and, for the
// dialog, replaces itself with that program (same process, so the crashed process stays
// its parent and the catcher waits on the same identifier).
#pragma once

#include <string>

namespace tolvex::app {

// True when the remembered arguments ask for the dialog action.
bool DialogActionRequested();
// The dialog program's path: "TolvexDialog" in this executable's folder.
std::string DialogProgramPath();
// Replaces this process with the dialog program, passing argv on unchanged after the
// program's own path. Returns only when that fails, with the errno.
int ExecDialogProgram(char** argv);

}  // namespace tolvex::app
