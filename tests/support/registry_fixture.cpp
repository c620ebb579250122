/*
 * Builds .reg text from keys and values and sets up a machine with logging on.
 * LoggingOnRegistryText arranges the keys, RegistryFileText writes them out, and LoggingOnMachine
 * puts the text in a file and points the environment at it.
 */
#include "support/registry_fixture.h"

#include "support/log_file.h"
#include "support/temp_dir.h"

namespace tolvex::test {

namespace {

QString Quoted(const QString& text) {
  QString out = text;
  // Backslashes go first; the other way round, those added before quotes would be doubled too. The
  // text a"b becomes "a\"b" with its outer quotes.
  out.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
  return u'"' + out + u'"';
}

QString ValueText(const std::variant<QString, quint32>& value) {
  if (const auto* text = std::get_if<QString>(&value)) return Quoted(*text);
  // Padded with zeros to eight hex digits: 26 gives dword:0000001a.
  return QStringLiteral("dword:%1").arg(std::get<quint32>(value), 8, 16, QLatin1Char('0'));
}

}  // namespace

QByteArray RegistryFileText(const std::vector<RegistryKey>& keys) {
  QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n");
  for (const RegistryKey& key : keys) {
    text += QLatin1String("\r\n[HKEY_LOCAL_MACHINE\\") + key.path + QLatin1String("]\r\n");
    for (const auto& [name, value] : key.values) text += Quoted(name) + u'=' + ValueText(value) + QLatin1String("\r\n");
  }
  return text.toUtf8();
}

QByteArray LoggingOnRegistryText(const TolvexSettings& tolvex_settings) {
  const QString maker = QStringLiteral("SOFTWARE\\Norva Software GmbH");
  std::vector<RegistryKey> keys{{maker, {{QStringLiteral("GenerateDebugOutput"), quint32{1}}}}};
  if (!tolvex_settings.empty()) {
    RegistryKey tolvex{maker + QLatin1String("\\Tolvex"), {}};
    for (const auto& [name, value] : tolvex_settings) tolvex.values.emplace_back(name, value);
    keys.push_back(std::move(tolvex));
  }
  return RegistryFileText(keys);
}

// log_path_ is declared before log_, so it is already built when log_ takes its value. The guards
// put both variables back when the object goes.
LoggingOnMachine::LoggingOnMachine(const QString& folder)
    : log_path_(folder + QLatin1String("t.log")),
      hklm_("NORVA_HKLM_FILE", (folder + QLatin1String("hklm.reg")).toStdString()),
      log_("NORVA_LOG_FILE", log_path_.toStdString()) {
  WriteFileBytes(folder + QLatin1String("hklm.reg"), LoggingOnRegistryText());
}

QStringList LoggingOnMachine::Entries() const { return ReadLogEntries(log_path_); }

}  // namespace tolvex::test
