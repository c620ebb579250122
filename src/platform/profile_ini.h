// A small INI file read and written like the Windows profile-string functions:
// sections and keys are case-insensitive, values are trimmed, the first of two equal
// keys wins. Every save writes a temporary file in the same folder and renames it over
// the old one, so a crash can never leave a half-written file.
#pragma once

#include "platform/file_io.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace tolvex::platform {

class ProfileIniError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ProfileIni {
 public:
  ProfileIni() = default;
  // Parses text; lines are kept as they are so a save changes only what was written.
  static ProfileIni FromText(const QString& text);
  // Loads the file without following a symbolic link and without blocking; a missing
  // file is empty. Raises ProfileIniError when something is at the path that is not a
  // plain file of at most max_bytes (a link, FIFO, device, folder, a huge file)
  // or cannot be read. `max_bytes` lowers the cap for files that are known to be small.
  static ProfileIni Load(const QString& path, qint64 max_bytes = kMaxTextFileBytes);

  std::optional<QString> Value(const QString& section, const QString& key) const;
  QString ReadString(const QString& section, const QString& key, const QString& fallback = {}) const;
  // Decimal integer as the profile functions read it; fallback when missing or not a number.
  qint64 ReadInteger(const QString& section, const QString& key, qint64 fallback) const;
  QStringList SectionNames() const;

  void WriteString(const QString& section, const QString& key, const QString& value);
  QString ToText() const;
  // Writes the whole file through a temporary file and a rename, mode 0600.
  // Raises ProfileIniError on failure; the old file is then untouched. With
  // `flush_first` false the new file is renamed before it reaches the disk: readers see it
  // at once, and the caller makes it durable later with SyncFile (file_io.h); a power cut
  // in between leaves the old file or an empty one.
  void Save(const QString& path, bool flush_first = true) const;

 private:
  qsizetype FindSection(const QString& section) const;  // index of the header line or -1
  qsizetype SectionEnd(qsizetype header) const;         // index after the section's last line
  QStringList lines_;
};

}  // namespace tolvex::platform
