/*
 * Decides from the remembered arguments whether the dialog is wanted and replaces the process
 * image with the dialog program. SetCommandLineArguments must have run before the question is
 * asked.
 */
#include "app/dialog_program.h"

#include "app/command_line.h"
#include "platform/paths.h"
#include "tolvex_handoff.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace tolvex::app {

bool DialogActionRequested() { return AsciiLower(GetParamValue(TOLVEX_ARG_ACTION)) == TOLVEX_ACTION_DIALOG; }

std::string DialogProgramPath() { return platform::ExecutableFolder() + TOLVEX_DIALOG_PROGRAM_FILE_NAME; }

int ExecDialogProgram(char** argv) {
  std::string path = DialogProgramPath();
  // execv takes plain pointers, so path must stay alive and unchanged until the call.
  std::vector<char*> arguments{path.data()};
  for (char** a = argv + 1; *a != nullptr; ++a) arguments.push_back(*a);
  arguments.push_back(nullptr);
  ::execv(path.c_str(), arguments.data());
  return errno;
}

}  // namespace tolvex::app
