// The in-memory reader for INI-style text files (language files, "skin.ini").
// The whole file is read once, decoded with a fixed or detected encoding, optionally
// merged with a patch file, and then every look-up is answered from memory through
// hash indexes on section and entry names (compared ignoring case).
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace tolvex::lang {

enum class TextEncoding {
  Detect,  // the first load looks for a byte-order mark, else uses the system's 8-bit encoding
  System,  // the locale's 8-bit encoding (normally UTF-8)
  Utf8,
  Utf16LE,
  Utf16BE,
};

class TSafeIni;

// Decides whether a section is read: false skips the section's lines up to the next
// header. A callback that throws keeps the section.
using TSectionsFilterCallback = std::function<bool(const TSafeIni& ini, const QString& section)>;

class TSafeIni {
 public:
  // The main file only; encoding detected, no patch file, no filter. Loads at once.
  explicit TSafeIni(const QString& file_name);
  // Loads the main file, then merges the patch file over it when both exist.
  TSafeIni(const QString& file_name, TextEncoding encoding, const QString& patch_file_name = {},
           TSectionsFilterCallback sections_filter = {});
  virtual ~TSafeIni();
  TSafeIni(const TSafeIni&) = delete;
  TSafeIni& operator=(const TSafeIni&) = delete;

  // The value of the first entry named `ident` in `section`, else `def`.
  QString ReadString(const QString& section, const QString& ident, const QString& def) const;
  // "0x1F" (longer than two characters) is hexadecimal; otherwise decimal or "$1F";
  // anything unreadable or outside 32 bits gives `def`.
  int ReadInteger(const QString& section, const QString& ident, int def) const;
  // Clears `list` and appends every entry name of the section in file order (an entry
  // without "=" gives an empty name). Nothing when the section is absent.
  void ReadSection(const QString& section, QStringList& list) const;
  bool SectionExists(const QString& section) const;
  // Drops all sections.
  void Clear();

  const QString& FileName() const { return file_name_; }
  const QString& PatchFileName() const { return patch_file_name_; }
  // Why the main file could not be read (not a plain file, larger than
  // platform::kMaxTextFileBytes, a read error); empty when it was read or is absent.
  // The reader is then empty. A patch file that cannot be read is ignored.
  const QString& LoadError() const { return load_error_; }
  // The encoding in use; after a detecting load, the one detected.
  TextEncoding Encoding() const { return encoding_; }

 private:
  struct Section;
  void LoadFile(const QString& path, bool merge);
  void ParseLines(const QString& text, bool merge);
  Section* FindSection(const QString& name) const;
  Section* FindOrAddSection(const QString& name);
  bool KeepSection(const QString& name) const;

  QString file_name_;
  TextEncoding encoding_ = TextEncoding::Detect;
  QString patch_file_name_;
  QString load_error_;
  TSectionsFilterCallback sections_filter_;
  std::vector<std::unique_ptr<Section>> sections_;
  QHash<QString, Section*> section_index_;  // by upper-cased name
};

// A language file: always UTF-16 little-endian (the byte-order mark is optional).
class TLngFile : public TSafeIni {
 public:
  explicit TLngFile(const QString& file_name, const QString& patch_file_name = {},
                    TSectionsFilterCallback sections_filter = {})
      : TSafeIni(file_name, TextEncoding::Utf16LE, patch_file_name, std::move(sections_filter)) {}
};

}  // namespace tolvex::lang
