// A small INI file read and written like the Windows profile-string functions:
// sections and keys are case-insensitive (A to Z against a to z), values are trimmed,
// the first of two equal keys wins. Every save writes a temporary file in the same
// folder and renames it over the old one, so a crash can never leave a half-written file.
#pragma once

#include "platform/file_io.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex::platform {

class ProfileIniError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ProfileIni {
 public:
  ProfileIni() = default;
  // Parses UTF-8 text; lines are kept as they are so a save changes only what was written.
  static ProfileIni FromText(const std::string& text);
  // Loads the file without following a symbolic link and without blocking; a missing
  // file is empty. Raises ProfileIniError when something is at the path that is not a
  // plain file of at most max_bytes (a link, FIFO, device, folder, a huge file)
  // or cannot be read. `max_bytes` lowers the cap for files that are known to be small.
  static ProfileIni Load(const std::string& path, int64_t max_bytes = kMaxTextFileBytes);

  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key, const std::string& fallback = {}) const;
  // Decimal integer as the profile functions read it; fallback when missing or not a number.
  int64_t ReadInteger(std::string_view section, std::string_view key, int64_t fallback) const;
  std::vector<std::string> SectionNames() const;

  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  std::string ToText() const;
  // Writes the whole file through a temporary file and a rename, mode 0600.
  // Raises ProfileIniError on failure; the old file is then untouched. With
  // `flush_first` false the new file is renamed before it reaches the disk: readers see it
  // at once, and the caller makes it durable later with SyncFile (file_io.h); a power cut
  // in between leaves the old file or an empty one.
  void Save(const std::string& path, bool flush_first = true) const;

 private:
  int64_t FindSection(std::string_view section) const;  // index of the header line or -1
  int64_t SectionEnd(int64_t header) const;             // index after the section's last line
  std::vector<std::string> lines_;
};

}  // namespace tolvex::platform
