// Runs a program to its end, bounded in time, and gives back its exit code and output.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace tolvex::test {

struct CommandResult {
  int exit_code = -1;  // -1 when it did not start, did not end in time or was ended by a signal
  QByteArray output;   // stdout and stderr together
};

// argv[0] is the program (looked up on PATH); extra_env entries are "NAME=value" added to
// (or replacing in) this process's environment. A program still running at the deadline is killed.
CommandResult RunCommand(const QStringList& argv, int timeout_ms = 60000, const QStringList& extra_env = {});

}  // namespace tolvex::test
