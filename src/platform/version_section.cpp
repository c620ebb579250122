/*
 * Finds one named section in an ELF file and looks up values in its text. Offsets and sizes taken
 * from the headers are checked against the file size before anything is read there, and a mismatch
 * gives nothing. The lookup works on the bytes alone, so one read of the file can serve many
 * queries.
 */
#include "platform/version_section.h"

#include "platform/ascii_text.h"
#include "platform/space_trim.h"
#include "platform/text_fields.h"
#include "platform/unique_fd.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace tolvex::platform {

namespace {

// pread may return fewer bytes than asked for, so it is repeated until all `size` bytes are in;
// reaching the end of the file before that counts as failure.
bool ReadAt(int fd, void* out, size_t size, uint64_t offset) {
  auto* p = static_cast<char*>(out);
  while (size > 0) {
    const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

constexpr uint64_t kMaxSectionSize = 1 << 20;

}  // namespace

std::optional<std::string> ReadVersionSection(const std::string& path) {
  // Never blocks on a FIFO or a terminal; anything but a plain file is refused below.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const uint64_t file_size = static_cast<uint64_t>(st.st_size);
  Elf64_Ehdr eh{};
  if (!ReadAt(fd.get(), &eh, sizeof eh, 0)) return std::nullopt;
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 ||
      eh.e_shstrndx >= eh.e_shnum)
    return std::nullopt;
  // Comparing with what remains after e_shoff, instead of adding offset and size, keeps a huge
  // offset from wrapping round 64 bits and passing.
  if (eh.e_shoff > file_size || uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr) > file_size - eh.e_shoff) return std::nullopt;
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  if (!ReadAt(fd.get(), sections.data(), sections.size() * sizeof(Elf64_Shdr), eh.e_shoff)) return std::nullopt;
  const Elf64_Shdr& names = sections[eh.e_shstrndx];
  if (names.sh_offset > file_size || names.sh_size > file_size - names.sh_offset || names.sh_size > kMaxSectionSize)
    return std::nullopt;
  // The extra zero byte ends the last name even if the table does not, so strcmp below stays
  // inside the buffer.
  std::vector<char> strtab(names.sh_size + 1, '\0');
  if (!ReadAt(fd.get(), strtab.data(), names.sh_size, names.sh_offset)) return std::nullopt;
  for (const Elf64_Shdr& sh : sections) {
    if (sh.sh_name >= names.sh_size || std::strcmp(&strtab[sh.sh_name], kVersionSectionName) != 0) continue;
    // An SHT_NOBITS section takes up no bytes in the file, so it has nothing to read.
    if (sh.sh_type == SHT_NOBITS || sh.sh_offset > file_size || sh.sh_size > file_size - sh.sh_offset ||
        sh.sh_size > kMaxSectionSize)
      return std::nullopt;
    std::string bytes(sh.sh_size, '\0');
    if (!ReadAt(fd.get(), bytes.data(), sh.sh_size, sh.sh_offset)) return std::nullopt;
    return bytes;
  }
  return std::nullopt;
}

std::optional<std::string> VersionSectionValue(std::string_view section, std::string_view query) {
  const std::string_view text = section.substr(0, section.find('\0'));
  const std::string wanted = AsciiLower(query);
  for (std::string_view line : SplitText(text, '\n')) {
    // A byte order mark opening a line is no part of it.
    if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    line = TrimSpaces(line);
    const size_t eq = line.find('=');
    if (eq == 0 || eq == std::string_view::npos) continue;
    // The first matching line wins, and only its first "=" splits it: "A = b=c" gives "b=c" for
    // the query "a".
    if (AsciiLower(TrimSpaces(line.substr(0, eq))) == wanted) return std::string(TrimSpaces(line.substr(eq + 1)));
  }
  return std::nullopt;
}

}  // namespace tolvex::platform
