/*
 * Keeps an INI file as a list of raw lines and answers each lookup by scanning them, so comments,
 * blank lines and order survive a change. Load and FromText fill the list; Value and WriteString
 * find a section's header, then search up to the next header. WriteString changes memory only, and
 * nothing reaches the disk until Save.
 */
#include "platform/profile_ini.h"

#include "platform/ascii_text.h"
#include "platform/errno_text.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/space_trim.h"
#include "platform/text_fields.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tolvex::platform {

namespace {

// Whatever follows the first "]" is ignored: "[ A ] x" names section "A". A "[" line without "]"
// is no header and so does not end a section.
bool IsHeader(std::string_view line, std::string* name) {
  const std::string_view t = TrimSpaces(line);
  if (!t.starts_with('[')) return false;
  const size_t close = t.find(']');
  if (close == std::string_view::npos) return false;
  if (name) *name = TrimSpaces(t.substr(1, close - 1));
  return true;
}

// Splits at the first "=", so "a=b=c" gives key "a" and value "b=c".
bool SplitKey(std::string_view line, std::string* key, std::string* value) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  *key = TrimSpaces(line.substr(0, eq));
  if (value) *value = TrimSpaces(line.substr(eq + 1));
  return true;
}

bool IsComment(std::string_view line) { return TrimSpaces(line).starts_with(';'); }

// The code comes in as an argument because building the message could change errno.
[[noreturn]] void Fail(const char* what, const std::string& path, int code) {
  throw ProfileIniError(std::string(what) + " '" + path + "': " + ErrnoText(code));
}

}  // namespace

ProfileIni ProfileIni::FromText(const std::string& text) {
  ProfileIni ini;
  const std::vector<std::string_view> lines = SplitText(text, '\n');
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    // "\r\n" ends a line like "\n"; a "\r" before no "\n" stays part of the line.
    if (i + 1 < lines.size() && line.ends_with('\r')) line.remove_suffix(1);
    ini.lines_.emplace_back(line);
  }
  // Text ending in "\n" splits into one extra empty piece, which a save would otherwise write as a
  // new blank line. back() relies on SplitText giving at least one piece, even for empty text.
  if (ini.lines_.back().empty()) ini.lines_.pop_back();
  return ini;
}

ProfileIni ProfileIni::Load(const std::string& path, int64_t max_bytes) {
  InputFileOptions options;
  options.max_bytes = max_bytes;
  options.follow_links = false;
  const InputFile file = ReadInputFile(path, options);
  if (file.status == InputFile::Status::Missing && file.error == ENOENT) return {};
  if (!file.ok()) throw ProfileIniError("Cannot read '" + path + "': " + file.Why());
  // A byte order mark at the start is no part of the text.
  std::string_view text = file.bytes;
  // Left in place, the mark would hide a header on the first line from IsHeader.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return FromText(std::string(text));
}

// The first matching header wins: keys under a second section of the same name are not found,
// though SectionNames lists both.
int64_t ProfileIni::FindSection(std::string_view section) const {
  const std::string wanted = AsciiLower(section);
  std::string name;
  for (size_t i = 0; i < lines_.size(); ++i)
    if (IsHeader(lines_[i], &name) && AsciiLower(name) == wanted) return static_cast<int64_t>(i);
  return -1;
}

// Callers rule out -1 before passing a header here. The last section ends at the number of lines.
int64_t ProfileIni::SectionEnd(int64_t header) const {
  size_t i = static_cast<size_t>(header) + 1;
  while (i < lines_.size() && !IsHeader(lines_[i], nullptr)) ++i;
  return static_cast<int64_t>(i);
}

std::optional<std::string> ProfileIni::Value(std::string_view section, std::string_view key) const {
  const int64_t header = FindSection(section);
  if (header < 0) return std::nullopt;
  const size_t end = static_cast<size_t>(SectionEnd(header));
  const std::string wanted = AsciiLower(key);
  std::string k, v;
  for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
    // Without this, ";a=1" would count as a key named ";a".
    if (IsComment(lines_[i])) continue;
    // SplitKey trims before the quotes come off, so blanks inside quotes survive.
    if (SplitKey(lines_[i], &k, &v) && AsciiLower(k) == wanted) {
      // The profile functions drop one pair of enclosing quotes.
      if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        v = v.substr(1, v.size() - 2);
      return v;
    }
  }
  return std::nullopt;
}

std::string ProfileIni::ReadString(std::string_view section, std::string_view key, const std::string& fallback) const {
  // The fallback stands in for a missing key only; "key=" gives an empty string.
  return Value(section, key).value_or(fallback);
}

int64_t ProfileIni::ReadInteger(std::string_view section, std::string_view key, int64_t fallback) const {
  const auto v = Value(section, key);
  if (!v) return fallback;
  int64_t n = 0;
  return ParseTrimmedDecimal(*v, &n) ? n : fallback;
}

std::vector<std::string> ProfileIni::SectionNames() const {
  std::vector<std::string> names;
  std::string name;
  for (const std::string& line : lines_)
    if (IsHeader(line, &name)) names.push_back(name);
  return names;
}

void ProfileIni::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  // The value is stored as given, without quoting, so blanks at its ends are lost when Value reads
  // it back.
  const std::string entry = key + '=' + value;
  const int64_t header = FindSection(section);
  if (header < 0) {
    lines_.push_back('[' + section + ']');
    lines_.push_back(entry);
    return;
  }
  const size_t end = static_cast<size_t>(SectionEnd(header));
  const std::string wanted = AsciiLower(key);
  std::string k;
  // A new key goes after the section's last non-blank line, which keeps the blank lines before the
  // next header. With "[A]", "x=1", "", "[B]" this ends at 1 and the entry is inserted at 2. In an
  // empty section it stays at the header.
  size_t last_content = static_cast<size_t>(header);
  for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
    if (!TrimSpaces(lines_[i]).empty()) last_content = i;
    if (IsComment(lines_[i])) continue;
    if (SplitKey(lines_[i], &k, nullptr) && AsciiLower(k) == wanted) {
      // The whole line is replaced, so the key takes the caller's spelling and the old spacing
      // goes.
      lines_[i] = entry;
      return;
    }
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last_content + 1), entry);
}

std::string ProfileIni::ToText() const {
  std::string text;
  // Each line ends in "\r\n", so a file that used "\n" changes its line ends at the first save.
  for (const std::string& line : lines_) text += line + "\r\n";
  return text;
}

void ProfileIni::Save(const std::string& path, bool flush_first) const {
  // The temporary file shares the target's folder because rename cannot cross file systems.
  // mkostemp fills in the X's in place, so temp then holds the real name.
  std::string temp = FolderPart(path) + '.' + FileNamePart(path) + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) Fail("Cannot create temporary file for", path, errno);
  // code keeps the first error: later steps run only while it is 0, except close, which must run
  // either way.
  int code = WriteAll(fd, ToText());
  if (code == 0 && ::fchmod(fd, 0600) != 0) code = errno;
  // Flushing has to precede the rename, or a power cut could leave the new name on a file without
  // its contents.
  if (code == 0 && flush_first && ::fsync(fd) != 0) code = errno;
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code == 0 && ::rename(temp.c_str(), path.c_str()) != 0) code = errno;
  if (code != 0) {
    ::unlink(temp.c_str());
    Fail("Cannot write", path, code);
  }
}

}  // namespace tolvex::platform
