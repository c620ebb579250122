#include "app/dialog_program.h"

#include "app/command_line.h"
#include "platform/paths.h"
#include "tolvex_handoff.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tolvex::app {

bool DialogActionRequested() {
  return AsciiLower(GetParamValue(QStringLiteral(TOLVEX_ARG_ACTION)).toStdString()) == TOLVEX_ACTION_DIALOG;
}

QString DialogProgramPath() {
  return QString::fromStdString(platform::ExecutableFolder()) + QStringLiteral(TOLVEX_DIALOG_PROGRAM_FILE_NAME);
}

int ExecDialogProgram(char** argv) {
  QByteArray path = DialogProgramPath().toUtf8();
  std::vector<char*> arguments{path.data()};
  for (char** a = argv + 1; *a != nullptr; ++a) arguments.push_back(*a);
  arguments.push_back(nullptr);
  ::execv(path.constData(), arguments.data());
  return errno;
}

}  // namespace tolvex::app
