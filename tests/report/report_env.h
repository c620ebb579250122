// Shared set-up of the report tests: a private machine (all-users folder, registry file
// with made-up descrambler tables and archive password, one log file for the process)
// and a test-only scrambler, the inverse of the descrambler, to make fixtures.
#pragma once

#include "support/env_guard.h"
#include "support/temp_dir.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace tolvex::test {

// Made-up descrambler tables: 64 distinct characters, and 94 characters for codes 33 to 126.
QString TestAlphabet();
QString TestTable();
// A made-up archive password (never a real one) and its scrambled form.
QString TestArchivePassword();

// Mode 1: the inverse substitution; any other mode: the inverse substitution, then the
// radix encoding.
QString ScrambleForTest(const QString& plain, int mode, const QString& alphabet = TestAlphabet(),
                        const QString& table = TestTable());

// A registry file under "SOFTWARE\Norva Software GmbH" with logging on and the given
// Tolvex settings (name -> string value).
QByteArray RegistryFileText(const QMap<QString, QString>& tolvex_settings);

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
