// Shared set-up of the report tests: a private machine (all-users folder, registry file
// with made-up descrambler tables and archive password, one log file for the process).
#pragma once

#include "support/env_guard.h"
#include "support/temp_dir.h"
#include "support/test_scrambler.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace tolvex::test {

// A made-up archive password (never a real one) and its scrambled form.
QString TestArchivePassword();

// The settings every report test starts from: the made-up tables and password.
QMap<QString, QString> DefaultSettings();

// The log file of this test process (the logging module opens it once).
QString ProcessLogFile();

// Runs python3 with the script and arguments, bounded in time (killed after 60 s).
// Returns standard output; *exit_code gets the exit code, or -1 when it did not end.
QByteArray RunPython(const QString& script, const QStringList& args, int* exit_code);

class ReportEnv {
 public:
  explicit ReportEnv(const QMap<QString, QString>& settings = DefaultSettings());
  // Rewrites the registry file with other settings.
  void WriteSettings(const QMap<QString, QString>& settings);
  const TempDir& Dir() const { return dir_; }
  QString AllUsers() const { return dir_.File(QStringLiteral("allusers/")); }
  // The log entries written since this object was made.
  QStringList NewLogEntries() const;

 private:
  TempDir dir_;
  EnvGuard hklm_;
  EnvGuard allusers_;
  qsizetype log_start_ = 0;
};

}  // namespace tolvex::test
