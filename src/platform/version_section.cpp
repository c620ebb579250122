#include "platform/version_section.h"

#include "platform/paths.h"
#include "platform/unique_fd.h"

#include <QList>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace tolvex::platform {

namespace {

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

std::optional<QByteArray> ReadVersionSection(const QString& path) {
  // Never blocks on a FIFO or a terminal; anything but a plain file is refused below.
  UniqueFd fd(::open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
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
  if (eh.e_shoff > file_size || uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr) > file_size - eh.e_shoff) return std::nullopt;
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  if (!ReadAt(fd.get(), sections.data(), sections.size() * sizeof(Elf64_Shdr), eh.e_shoff)) return std::nullopt;
  const Elf64_Shdr& names = sections[eh.e_shstrndx];
  if (names.sh_offset > file_size || names.sh_size > file_size - names.sh_offset || names.sh_size > kMaxSectionSize)
    return std::nullopt;
  std::vector<char> strtab(names.sh_size + 1, '\0');
  if (!ReadAt(fd.get(), strtab.data(), names.sh_size, names.sh_offset)) return std::nullopt;
  for (const Elf64_Shdr& sh : sections) {
    if (sh.sh_name >= names.sh_size || std::strcmp(&strtab[sh.sh_name], kVersionSectionName) != 0) continue;
    if (sh.sh_type == SHT_NOBITS || sh.sh_offset > file_size || sh.sh_size > file_size - sh.sh_offset ||
        sh.sh_size > kMaxSectionSize)
      return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(sh.sh_size), '\0');
    if (!ReadAt(fd.get(), bytes.data(), sh.sh_size, sh.sh_offset)) return std::nullopt;
    return bytes;
  }
  return std::nullopt;
}

std::optional<QString> VersionSectionValue(const QByteArray& section, const QString& query) {
  QByteArray text = section;
  const qsizetype nul = text.indexOf('\0');
  if (nul >= 0) text.truncate(nul);
  for (const QByteArray& raw : text.split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0) continue;
    if (line.left(eq).trimmed().compare(query, Qt::CaseInsensitive) == 0) return line.mid(eq + 1).trimmed();
  }
  return std::nullopt;
}

}  // namespace tolvex::platform
