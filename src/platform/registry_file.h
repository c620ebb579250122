// Registry reads served from text files in the Windows ".reg" export format:
//
//   Windows Registry Editor Version 5.00
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Norva Software GmbH]
//   "GenerateDebugOutput"=dword:00000001
//   "Name"="text"
//
// Key and value names are case-insensitive, as in the registry. A file that is
// missing, unreadable, not a plain file or larger than kMaxTextFileBytes is an empty
// hive. A malformed line costs only itself: a bad value line is skipped, a bad key
// line makes the values under it, up to the next good key line, be skipped.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>

namespace tolvex::platform {

enum class RegHiveId { LocalMachine, CurrentUser };

struct RegValue {
  enum class Type { String, Dword, Other };
  Type type = Type::Other;
  QString text;        // String values
  uint32_t dword = 0;  // Dword values
};

class RegistryFile {
 public:
  // Parses the file's bytes (UTF-16LE with its mark, or UTF-8 with or without one).
  static RegistryFile Parse(const QByteArray& bytes);
  static RegistryFile Load(const QString& path);
  // The hive's file: $NORVA_HKLM_FILE / $NORVA_HKCU_FILE or their defaults.
  static QString HiveFilePath(RegHiveId hive);
  static RegistryFile LoadHive(RegHiveId hive);

  // key is given without the hive's root, e.g. "SOFTWARE\Norva Software GmbH".
  std::optional<RegValue> Value(const QString& key, const QString& name) const;
  bool HasKey(const QString& key) const;
  bool IsEmpty() const { return keys_.isEmpty(); }

 private:
  QHash<QString, QHash<QString, RegValue>> keys_;  // lower-cased key -> lower-cased name -> value
};

// A value under HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER that is a dword; nothing otherwise.
std::optional<uint32_t> ReadRegistryDword(RegHiveId hive, const QString& key, const QString& name);
// A string value; nothing when missing or of another type.
std::optional<QString> ReadRegistryString(RegHiveId hive, const QString& key, const QString& name);

}  // namespace tolvex::platform
