// Registry files (.reg text, the form the product's hive reader takes) for the tests'
// made-up machines: the logging switch and Tolvex's string settings.
#pragma once

#include "support/env_guard.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <variant>
#include <vector>

namespace tolvex::test {

// A value of a key: its name, and a string or a dword.
using RegistryValue = std::pair<QString, std::variant<QString, quint32>>;

struct RegistryKey {
  QString path;  // below HKEY_LOCAL_MACHINE, e.g. "SOFTWARE\\Norva Software GmbH"
  std::vector<RegistryValue> values;
};

// The text of a .reg file holding the keys in order: names and string values quoted, with
// backslashes and quotes escaped; dwords as eight hex digits; CRLF line ends.
QByteArray RegistryFileText(const std::vector<RegistryKey>& keys);

// Tolvex's string settings (name, value), in the order written.
using TolvexSettings = std::vector<std::pair<QString, QString>>;

// "GenerateDebugOutput"=dword:00000001 under the maker's key, then the Tolvex key with
// the settings when there are any. Point NORVA_HKLM_FILE at a file with this text.
QByteArray LoggingOnRegistryText(const TolvexSettings& tolvex_settings = {});

// Logging on for the life of the object: hklm.reg with the switch in the folder (ends in
// "/"), NORVA_HKLM_FILE at it and NORVA_LOG_FILE at t.log there. The host reads the switch
// when the test calls host::ApplyLoggingSwitchFromRegistry().
class LoggingOnMachine {
 public:
  explicit LoggingOnMachine(const QString& folder);
  const QString& LogPath() const { return log_path_; }
  // The entries written to the log so far, time stamps stripped.
  QStringList Entries() const;

 private:
  QString log_path_;
  EnvGuard hklm_;
  EnvGuard log_;
};

}  // namespace tolvex::test
