/*
 * Runs one program to its end within a time limit and returns its output, with stderr mixed in,
 * and its exit code.
 */
#include "support/run_command.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace tolvex::test {

CommandResult RunCommand(const QStringList& argv, int timeout_ms, const QStringList& extra_env) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Only the first '=' separates: "A=b=c" sets A to "b=c".
  for (const QString& x : extra_env) env.insert(x.section(u'=', 0, 0), x.section(u'=', 1));
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(argv.first(), argv.mid(1));
  CommandResult result;
  if (!process.waitForStarted(10000)) return result;
  if (!process.waitForFinished(timeout_ms)) {
    process.kill();
    process.waitForFinished(5000);
    // A program that ran out of time still hands back what it printed, but exit_code keeps its
    // initial value.
    result.output = process.readAll();
    return result;
  }
  result.output = process.readAll();
  result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return result;
}

}  // namespace tolvex::test
