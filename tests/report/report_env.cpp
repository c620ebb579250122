/*
 * Gives each ReportEnv its own registry file and all-users folder, while one log file serves the
 * whole process. The constructor's order matters: the folder exists before the guards name paths
 * in it, the log file's variable is set before the logging switch is applied, and the registry
 * file is written before that switch is read from it. The log position is taken last, so a test
 * sees only later entries.
 */
#include "report_env.h"

#include "host/log.h"
#include "support/log_file.h"
#include "support/registry_fixture.h"

#include <QFile>
#include <QProcess>

#include <cstdlib>

namespace tolvex::test {

QString TestArchivePassword() { return QStringLiteral("Mx7-Qa!r2&Zk"); }

QMap<QString, QString> DefaultSettings() {
  return {{QStringLiteral("ScrambleAlphabet"), TestAlphabet()},
          {QStringLiteral("ScrambleTable"), TestTable()},
          {QStringLiteral("ArchivePassword"), ScrambleForTest(TestArchivePassword(), 2)}};
}

QString ProcessLogFile() {
  static TempDir dir;  // kept to the end of the process: the logging module keeps it open
  static const QString path = [] {
    const QString file = dir.File(QStringLiteral("report-tests.log"));
    ::setenv("NORVA_LOG_FILE", QFile::encodeName(file).constData(), 1);
    return file;
  }();
  return path;
}

QByteArray RunPython(const QString& script, const QStringList& args, int* exit_code) {
  QProcess python;
  python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + args);
  // Also false when python3 cannot be started; the caller then gets -1 and no output as well.
  if (!python.waitForFinished(60000)) {
    python.kill();
    python.waitForFinished(5000);
    *exit_code = -1;
    return {};
  }
  *exit_code = python.exitStatus() == QProcess::NormalExit ? python.exitCode() : -1;
  return python.readAllStandardOutput();
}

ReportEnv::ReportEnv(const QMap<QString, QString>& settings)
    : hklm_("NORVA_HKLM_FILE", QFile::encodeName(dir_.File(QStringLiteral("hklm.reg"))).toStdString()),
      allusers_("NORVA_ALLUSERS_DIR", QFile::encodeName(dir_.File(QStringLiteral("allusers"))).toStdString()) {
  ProcessLogFile();
  WriteSettings(settings);
  host::ApplyLoggingSwitchFromRegistry();
  log_start_ = ReadLogEntries(ProcessLogFile()).size();
}

void ReportEnv::WriteSettings(const QMap<QString, QString>& settings) {
  TolvexSettings tolvex;
  for (auto it = settings.begin(); it != settings.end(); ++it) tolvex.emplace_back(it.key(), it.value());
  WriteFileBytes(dir_.File(QStringLiteral("hklm.reg")), LoggingOnRegistryText(tolvex));
}

// With 5 entries at construction and 7 now, mid(5) returns the last two.
QStringList ReportEnv::NewLogEntries() const { return ReadLogEntries(ProcessLogFile()).mid(log_start_); }

}  // namespace tolvex::test
