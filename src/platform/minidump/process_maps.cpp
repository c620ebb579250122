/*
 * Turns the text of a maps file into a list of mappings sorted by start address, and answers
 * address questions from that list. Parsing cuts the text into lines and takes fields off the
 * front of each one. The lookup is a binary search that relies on the sorted order, and the range
 * check walks from mapping to mapping through that lookup. The file reader is a general helper
 * that works without knowing a file's size.
 */
#include "platform/minidump/process_maps.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace tolvex::minidump {

namespace {

// Takes the next field off the front of `line`, so the order of calls decides which field is
// returned. At the end of the line it returns an empty view, which the callers' checks then reject
// where the field is required.
std::string_view NextField(std::string_view& line) {
  const size_t begin = line.find_first_not_of(' ');
  if (begin == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(begin);
  const size_t end = std::min(line.find(' '), line.size());
  const std::string_view field = line.substr(0, end);
  line.remove_prefix(end);
  return field;
}

// The whole text must be hex digits: from_chars stops quietly at the first other character, so the
// end pointer is compared too.
bool ParseHex(std::string_view text, uint64_t* value) {
  if (text.empty()) return false;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *value, 16);
  return ec == std::errc() && ptr == text.data() + text.size();
}

bool ParseLine(std::string_view line, Mapping* m) {
  const std::string_view range = NextField(line);
  const std::string_view perms = NextField(line);
  const std::string_view offset = NextField(line);
  const std::string_view device = NextField(line);
  const std::string_view inode = NextField(line);
  const size_t dash = range.find('-');
  if (dash == std::string_view::npos || perms.size() < 4) return false;
  if (!ParseHex(range.substr(0, dash), &m->start) || !ParseHex(range.substr(dash + 1), &m->end)) return false;
  if (m->end <= m->start || !ParseHex(offset, &m->offset)) return false;
  const auto [ptr, ec] = std::from_chars(inode.data(), inode.data() + inode.size(), m->inode, 10);
  if (ec != std::errc()) return false;
  m->readable = perms[0] == 'r';
  m->writable = perms[1] == 'w';
  m->executable = perms[2] == 'x';
  m->device = std::string(device);
  // The path is all that remains after the padding, not one more field, so blanks inside a file
  // name survive. Anonymous mappings have nothing here and get an empty path.
  const size_t path_begin = line.find_first_not_of(' ');
  m->path = path_begin == std::string_view::npos ? std::string() : std::string(line.substr(path_begin));
  return true;
}

}  // namespace

std::vector<Mapping> ParseMaps(std::string_view text) {
  std::vector<Mapping> maps;
  while (!text.empty()) {
    const size_t eol = std::min(text.find('\n'), text.size());
    Mapping m;
    if (ParseLine(text.substr(0, eol), &m)) maps.push_back(std::move(m));
    text.remove_prefix(std::min(eol + 1, text.size()));
  }
  std::sort(maps.begin(), maps.end(), [](const Mapping& a, const Mapping& b) { return a.start < b.start; });
  return maps;
}

std::vector<Mapping> ReadProcessMaps(pid_t pid) {
  std::string text;
  if (!ReadWholeFile("/proc/" + std::to_string(pid) + "/maps", &text)) return {};
  return ParseMaps(text);
}

const Mapping* FindMapping(const std::vector<Mapping>& maps, uint64_t address) {
  auto it =
      std::upper_bound(maps.begin(), maps.end(), address, [](uint64_t a, const Mapping& m) { return a < m.start; });
  // The search gives the first mapping that starts after the address; the one before it is the
  // only candidate. With 0x1000-0x2000 and 0x3000-0x4000, address 0x2800 steps back to the first,
  // which does not contain it, so the result is nullptr.
  if (it == maps.begin()) return nullptr;
  --it;
  return it->Contains(address) ? &*it : nullptr;
}

bool IsReadableRange(const std::vector<Mapping>& maps, uint64_t address, uint64_t size) {
  const uint64_t end = address + size;
  // A range that wraps past the top of the address space is refused; an empty one passes, as the
  // loop never runs.
  if (end < address) return false;
  for (uint64_t at = address; at < end;) {
    const Mapping* m = FindMapping(maps, at);
    if (!m || !m->readable) return false;
    // The end lies above `at`, so the walk advances, and a gap between mappings fails the next
    // lookup.
    at = m->end;
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string* contents, size_t limit) {
  contents->clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[16384];
  while (contents->size() < limit) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // A read error ends the loop as the end of the file does: what was read so far is kept and the
    // result is still true.
    if (n <= 0) break;
    contents->append(buffer, static_cast<size_t>(n));
  }
  // The last block may overshoot the limit by up to a buffer less one byte.
  if (contents->size() > limit) contents->resize(limit);
  ::close(fd);
  return true;
}

}  // namespace tolvex::minidump
