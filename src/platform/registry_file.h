// Registry reads served from text files in the Windows ".reg" export format:
//
//   Windows Registry Editor Version 5.00
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Norva Software GmbH]
//   "GenerateDebugOutput"=dword:00000001
//   "Name"="text"
//
// Key and value names are case-insensitive as in the registry, for A to Z (the names
// this program reads are ASCII). A file that is
// missing, unreadable, not a plain file or larger than kMaxTextFileBytes is an empty
// hive. A malformed line costs only itself: a bad value line is skipped, a bad key
// line makes the values under it, up to the next good key line, be skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tolvex::platform {

enum class RegHiveId { LocalMachine, CurrentUser };

struct RegValue {
  enum class Type { String, Dword, Other };
  Type type = Type::Other;
  std::string text;    // String values, UTF-8
  uint32_t dword = 0;  // Dword values
};

class RegistryFile {
 public:
  // Parses the file's bytes (UTF-16LE with its mark, or UTF-8 with or without one).
  static RegistryFile Parse(std::string_view bytes);
  static RegistryFile Load(const std::string& path);
  // The hive's file: $NORVA_HKLM_FILE / $NORVA_HKCU_FILE or their defaults.
  static std::string HiveFilePath(RegHiveId hive);
  static RegistryFile LoadHive(RegHiveId hive);

  // key is given without the hive's root, e.g. "SOFTWARE\Norva Software GmbH".
  std::optional<RegValue> Value(std::string_view key, std::string_view name) const;
  bool HasKey(std::string_view key) const;
  bool IsEmpty() const { return keys_.empty(); }

 private:
  // lower-cased key -> lower-cased name -> value
  std::unordered_map<std::string, std::unordered_map<std::string, RegValue>> keys_;
};

// A value under HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER that is a dword; nothing otherwise.
std::optional<uint32_t> ReadRegistryDword(RegHiveId hive, std::string_view key, std::string_view name);
// A string value; nothing when missing or of another type.
std::optional<std::string> ReadRegistryString(RegHiveId hive, std::string_view key, std::string_view name);

}  // namespace tolvex::platform
