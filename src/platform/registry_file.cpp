#include "platform/registry_file.h"

#include "platform/ascii_text.h"
#include "platform/file_io.h"
#include "platform/space_trim.h"
#include "platform/text_fields.h"
#include "platform/text_format.h"

#include <charconv>
#include <cstdlib>
#include <vector>

namespace tolvex::platform {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// UTF-16LE bytes to UTF-8; an odd last byte is ignored.
std::string Utf16LeToUtf8(std::string_view bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return Utf8FromUtf16(units);
}

std::string DecodeText(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return Utf16LeToUtf8(bytes.substr(2));
  // UTF-8, where up to two marks at the start are dropped (an explicit one and one more
  // the decoding always took).
  if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
  if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
  return std::string(bytes);
}

std::string StripRoot(std::string_view path, bool* ok) {
  static const char* const kRoots[] = {"hkey_local_machine",
                                       "hkey_current_user",
                                       "hkey_classes_root",
                                       "hkey_users",
                                       "hkey_current_config",
                                       "hklm",
                                       "hkcu"};
  const std::string lower = AsciiLower(path);
  for (const char* root : kRoots) {
    const std::string_view r = root;
    if (lower == r) {
      *ok = true;
      return {};
    }
    if (lower.starts_with(r) && lower.size() > r.size() && lower[r.size()] == '\\') {
      *ok = true;
      return std::string(path.substr(r.size() + 1));
    }
  }
  *ok = false;
  return {};
}

// Reads a quoted string starting at text[pos] == '"'; returns the position after the
// closing quote or -1. Escapes are \\ and \".
int64_t ReadQuoted(std::string_view text, size_t pos, std::string* out) {
  out->clear();
  for (size_t i = pos + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      if (i + 1 >= text.size()) return -1;
      *out += text[++i];
    } else if (c == '"') {
      return static_cast<int64_t>(i + 1);
    } else {
      *out += c;
    }
  }
  return -1;
}

// A hexadecimal number as the dword data holds it: blanks around it, a "+" and a "0x"
// are allowed.
bool ParseHex(std::string_view hex, uint32_t* value) {
  hex = TrimSpaces(hex);
  if (hex.starts_with('+')) hex.remove_prefix(1);
  if (hex.starts_with("0x") || hex.starts_with("0X")) hex.remove_prefix(2);
  uint64_t n = 0;
  const char* end = hex.data() + hex.size();
  const auto [ptr, ec] = std::from_chars(hex.data(), end, n, 16);
  if (hex.empty() || ec != std::errc() || ptr != end) return false;
  *value = static_cast<uint32_t>(n);
  return true;
}

bool ParseData(std::string_view data, RegValue* value) {
  if (data.starts_with('"')) {
    std::string text;
    const int64_t end = ReadQuoted(data, 0, &text);
    if (end != static_cast<int64_t>(data.size())) return false;
    value->type = RegValue::Type::String;
    value->text = text;
    return true;
  }
  const std::string lower = AsciiLower(data.substr(0, 6));
  if (lower == "dword:") {
    const std::string_view hex = data.substr(6);
    uint32_t n = 0;
    if (!ParseHex(hex, &n) || Utf16Length(hex) != 8) return false;
    value->type = RegValue::Type::Dword;
    value->dword = n;
    return true;
  }
  if (lower.starts_with("hex") || data == "-") {
    value->type = RegValue::Type::Other;
    return true;
  }
  return false;
}

// The text without one "\r" at its end.
std::string_view WithoutReturn(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

RegistryFile RegistryFile::Parse(std::string_view bytes) {
  // A malformed line costs only itself: a bad value line is skipped alone, a bad key
  // line makes the values under it (up to the next good key line) be skipped, since
  // they would otherwise land under the key before it.
  RegistryFile hive;
  const std::string text = DecodeText(bytes);
  const std::vector<std::string_view> lines = SplitText(text, '\n');
  std::string current;
  bool in_key = false;
  for (size_t n = 0; n < lines.size(); ++n) {
    std::string line(WithoutReturn(lines[n]));
    // Long hex values continue on the next line after a trailing backslash.
    while (line.ends_with('\\') && n + 1 < lines.size()) {
      line.pop_back();
      line += TrimSpaces(WithoutReturn(lines[++n]));
    }
    const std::string_view t = TrimSpaces(line);
    if (t.empty() || t.starts_with(';')) continue;
    if (!in_key && (t.starts_with("Windows Registry Editor") || t == "REGEDIT4")) continue;
    if (t.starts_with('[')) {
      in_key = false;
      if (!t.ends_with(']')) continue;
      const std::string_view path = t.substr(1, t.size() - 2);
      if (path.starts_with('-')) continue;  // a deletion entry names no values of its own
      bool ok = false;
      const std::string key = AsciiLower(StripRoot(path, &ok));
      if (!ok) continue;
      current = key;
      in_key = true;
      hive.keys_[current];
      continue;
    }
    if (!in_key) continue;
    std::string name;
    size_t pos = 0;
    if (t.starts_with('@')) {
      pos = 1;
    } else if (t.starts_with('"')) {
      const int64_t end = ReadQuoted(t, 0, &name);
      if (end < 0) continue;
      pos = static_cast<size_t>(end);
    } else {
      continue;
    }
    for (size_t space; pos < t.size() && (space = LeadingSpaceLength(t.substr(pos))) > 0;) pos += space;
    if (pos >= t.size() || t[pos] != '=') continue;
    const std::string_view data = TrimSpaces(t.substr(pos + 1));
    RegValue value;
    if (!ParseData(data, &value)) continue;
    hive.keys_[current][AsciiLower(name)] = value;
  }
  return hive;
}

RegistryFile RegistryFile::Load(const std::string& path) {
  // Read without blocking and only when it is a plain file of sane size: anything else
  // (a FIFO, a device, a huge file) is an empty hive, like a missing file.
  const InputFile file = ReadInputFile(path, InputFileOptions{});
  if (!file.ok()) return {};
  return Parse(file.bytes);
}

std::string RegistryFile::HiveFilePath(RegHiveId hive) {
  if (hive == RegHiveId::LocalMachine) {
    const char* env = std::getenv("NORVA_HKLM_FILE");
    return (env && *env) ? env : "/etc/norva/registry.reg";
  }
  const char* env = std::getenv("NORVA_HKCU_FILE");
  if (env && *env) return env;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config) return std::string(config) + "/norva/registry.reg";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.config/norva/registry.reg";
}

RegistryFile RegistryFile::LoadHive(RegHiveId hive) { return Load(HiveFilePath(hive)); }

std::optional<RegValue> RegistryFile::Value(std::string_view key, std::string_view name) const {
  const auto k = keys_.find(AsciiLower(key));
  if (k == keys_.end()) return std::nullopt;
  const auto v = k->second.find(AsciiLower(name));
  if (v == k->second.end()) return std::nullopt;
  return v->second;
}

bool RegistryFile::HasKey(std::string_view key) const { return keys_.contains(AsciiLower(key)); }

std::optional<uint32_t> ReadRegistryDword(RegHiveId hive, std::string_view key, std::string_view name) {
  const auto value = RegistryFile::LoadHive(hive).Value(key, name);
  if (!value || value->type != RegValue::Type::Dword) return std::nullopt;
  return value->dword;
}

std::optional<std::string> ReadRegistryString(RegHiveId hive, std::string_view key, std::string_view name) {
  const auto value = RegistryFile::LoadHive(hive).Value(key, name);
  if (!value || value->type != RegValue::Type::String) return std::nullopt;
  return value->text;
}

}  // namespace tolvex::platform
