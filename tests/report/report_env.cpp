#include "report_env.h"

#include "host/log.h"
#include "support/log_file.h"

#include <QFile>
#include <QProcess>

#include <cstdlib>

namespace tolvex::test {

QString TestAlphabet() { return QStringLiteral("kQ3wZr8-TfLmA0xVbN5yHcJ_p1UeGdK7sWn4RoEi2BtYh9FlOgD6qPjSuXzIvCaM"); }

QString TestTable() {
  // A permutation of the codes 33 to 126 (29 and 94 have no common factor).
  QString table;
  for (int i = 0; i < 94; ++i) table += QChar(33 + (i * 29 + 11) % 94);
  return table;
}

QString TestArchivePassword() { return QStringLiteral("Mx7-Qa!r2&Zk"); }

QString ScrambleForTest(const QString& plain, int mode, const QString& alphabet, const QString& table) {
  QString substituted = plain;
  for (QChar& c : substituted) {
    const qsizetype at = table.indexOf(c);
    if (c.unicode() >= 33 && c.unicode() <= 126 && at >= 0) c = QChar(33 + static_cast<int>(at));
  }
  if (mode == 1) return substituted;
  QString out;
  quint32 bits = 0;
  int held = 0;
  for (const QChar c : substituted) {
    bits = (bits << 8) | (c.unicode() & 0xFF);
    held += 8;
    while (held >= 6) {
      held -= 6;
      out += alphabet[(bits >> held) & 0x3F];
    }
    bits &= (1u << held) - 1;
  }
  if (held > 0) out += alphabet[(bits << (6 - held)) & 0x3F];
  return out;
}

namespace {

QString RegQuote(const QString& text) {
  QString out = text;
  out.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
  return u'"' + out + u'"';
}

}  // namespace

QByteArray RegistryFileText(const QMap<QString, QString>& tolvex_settings) {
  QString text = QStringLiteral(
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norva Software GmbH]\r\n"
      "\"GenerateDebugOutput\"=dword:00000001\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norva Software GmbH\\Tolvex]\r\n");
  for (auto it = tolvex_settings.begin(); it != tolvex_settings.end(); ++it)
    text += RegQuote(it.key()) + u'=' + RegQuote(it.value()) + QLatin1String("\r\n");
  return text.toUtf8();
}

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
  WriteFileBytes(dir_.File(QStringLiteral("hklm.reg")), RegistryFileText(settings));
}

QStringList ReportEnv::NewLogEntries() const { return ReadLogEntries(ProcessLogFile()).mid(log_start_); }

}  // namespace tolvex::test
