#include "platform/minidump/elf_modules.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

namespace tolvex::minidump {

namespace {

constexpr uint64_t kPage = 4096;
constexpr size_t kMaxNotesSize = 64 * 1024;
constexpr uint16_t kMaxProgramHeaders = 512;

uint64_t PageDown(uint64_t v) { return v & ~(kPage - 1); }
uint64_t PageUp(uint64_t v) { return (v + kPage - 1) & ~(kPage - 1); }

// Reads `size` bytes at `offset` of one ELF image (in memory or in its file).
using ImageReader = std::function<bool(uint64_t offset, void* out, size_t size)>;

// The headers of one ELF image, checked for what the module list needs.
struct ElfHeaders {
  std::vector<Elf64_Phdr> phdrs;
  uint64_t min_vaddr = UINT64_MAX;  // first page of the lowest PT_LOAD
  uint64_t max_end = 0;             // end of the highest PT_LOAD, page-aligned
};

bool ReadElfHeaders(const ImageReader& read, ElfHeaders* out) {
  Elf64_Ehdr eh;
  if (!read(0, &eh, sizeof eh)) return false;
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_ident[EI_DATA] != ELFDATA2LSB)
    return false;
  if (eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0 || eh.e_phnum > kMaxProgramHeaders) return false;
  out->phdrs.resize(eh.e_phnum);
  if (!read(eh.e_phoff, out->phdrs.data(), out->phdrs.size() * sizeof(Elf64_Phdr))) return false;
  for (const Elf64_Phdr& p : out->phdrs) {
    if (p.p_type != PT_LOAD) continue;
    const uint64_t end = p.p_vaddr + p.p_memsz;
    if (end < p.p_vaddr || end > UINT64_MAX - kPage) return false;  // a segment that wraps is corrupt
    out->min_vaddr = std::min(out->min_vaddr, PageDown(p.p_vaddr));
    out->max_end = std::max(out->max_end, PageUp(end));
  }
  return out->min_vaddr != UINT64_MAX;
}

// The build id from the image's PT_NOTE segments; `in_file` says whether the reader
// takes file offsets (p_offset) or offsets from the image's load address (p_vaddr).
std::vector<uint8_t> ReadBuildId(const ElfHeaders& headers, const ImageReader& read, bool in_file) {
  for (const Elf64_Phdr& p : headers.phdrs) {
    if (p.p_type != PT_NOTE || p.p_filesz == 0 || p.p_filesz > kMaxNotesSize) continue;
    std::vector<uint8_t> notes(p.p_filesz);
    const uint64_t offset = in_file ? p.p_offset : p.p_vaddr - headers.min_vaddr;
    if (!read(offset, notes.data(), notes.size())) continue;
    std::vector<uint8_t> id = FindBuildIdNote(notes.data(), notes.size());
    if (!id.empty()) return id;
  }
  return {};
}

bool ReadFileAt(int fd, uint64_t offset, void* out, size_t size) {
  auto* p = static_cast<char*>(out);
  while (size > 0) {
    if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
    const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

void AddReadablePieces(const std::vector<Mapping>& maps, uint64_t start, uint64_t end, std::vector<AddressRange>* out) {
  if (end <= start) return;
  for (const Mapping& m : maps) {
    if (m.end <= start || m.start >= end || !m.readable) continue;
    out->push_back({std::max(start, m.start), std::min(end, m.end)});
  }
}

std::vector<uint8_t> FoldFirstCodePage(const std::vector<Mapping>& maps, const Mapping& first, ProcessMemory& memory) {
  for (const Mapping& m : maps) {
    if (m.inode != first.inode || m.device != first.device || !m.executable || !m.readable) continue;
    uint8_t page[kPage];
    const size_t n = std::min<uint64_t>(kPage, m.end - m.start);
    memory.Read(m.start, page, n);
    std::vector<uint8_t> id(16, 0);
    for (size_t i = 0; i < n; ++i) id[i % 16] ^= page[i];
    return id;
  }
  return {};
}

bool SameDevice(dev_t device, const std::string& text) {
  unsigned major_number = 0, minor_number = 0;
  if (std::sscanf(text.c_str(), "%x:%x", &major_number, &minor_number) != 2) return false;
  return major(device) == major_number && minor(device) == minor_number;
}

int OpenPlainFile(const std::string& path, struct stat* st) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  if (::fstat(fd, st) == 0 && S_ISREG(st->st_mode)) return fd;
  ::close(fd);
  return -1;
}

// The file behind one mapping, opened on first use and closed with the object.
class LazyMappedFile {
 public:
  LazyMappedFile(const MappedFileOpener& open, const Mapping& mapping) : open_(open), mapping_(mapping) {}
  ~LazyMappedFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  LazyMappedFile(const LazyMappedFile&) = delete;
  LazyMappedFile& operator=(const LazyMappedFile&) = delete;
  int fd() {
    if (!tried_) {
      tried_ = true;
      fd_ = open_ ? open_(mapping_) : -1;
    }
    return fd_;
  }

 private:
  const MappedFileOpener& open_;
  const Mapping& mapping_;
  bool tried_ = false;
  int fd_ = -1;
};

// Notes the mappings a read of [address, address + size) touches; a writable one makes
// what was read unfit for reuse, since the process may have changed it since.
void NoteMappingsRead(const std::vector<Mapping>& maps, uint64_t address, uint64_t size,
                      std::vector<Mapping>* read_from, bool* reusable) {
  for (uint64_t at = address; at < address + size;) {
    const Mapping* touched = FindMapping(maps, at);
    if (!touched) return;
    if (touched->writable) *reusable = false;
    if (std::find(read_from->begin(), read_from->end(), *touched) == read_from->end()) read_from->push_back(*touched);
    at = touched->end;
  }
}

// The facts kept for the image at `first`, when every mapping they were read from is
// still there as it was; else nullptr.
const ElfImageFacts* StillValid(const ElfImageCache& cache, const Mapping& first, const std::vector<Mapping>& maps) {
  const auto it = cache.find(first.start);
  if (it == cache.end() || it->second.read_from.empty() || it->second.read_from.front() != first) return nullptr;
  for (const Mapping& was : it->second.read_from) {
    const Mapping* now = FindMapping(maps, was.start);
    if (!now || *now != was) return nullptr;
  }
  return &it->second;
}

}  // namespace

std::string ReadExePath(pid_t pid) {
  char buffer[4096];
  const ssize_t n = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

int OpenMappedFile(pid_t pid, const Mapping& mapping) {
  struct stat st;
  char name[96];
  std::snprintf(name, sizeof name, "/proc/%d/map_files/%llx-%llx", static_cast<int>(pid),
                static_cast<unsigned long long>(mapping.start), static_cast<unsigned long long>(mapping.end));
  // The kernel's own link to the mapped file (needs the right to read the process's memory).
  int fd = pid > 0 ? OpenPlainFile(name, &st) : -1;
  if (fd >= 0) return fd;
  // The path in the maps; only when it still names the very file that is mapped.
  if (mapping.path.empty() || mapping.path[0] != '/') return -1;
  fd = OpenPlainFile(mapping.path, &st);
  if (fd < 0) return -1;
  if (st.st_ino == mapping.inode && SameDevice(st.st_dev, mapping.device)) return fd;
  ::close(fd);
  return -1;
}

std::vector<uint8_t> FindBuildIdNote(const uint8_t* notes, size_t size) {
  size_t at = 0;
  while (at + sizeof(Elf64_Nhdr) <= size) {
    Elf64_Nhdr h;
    std::memcpy(&h, notes + at, sizeof h);
    at += sizeof h;
    const size_t name_size = (static_cast<size_t>(h.n_namesz) + 3) & ~size_t{3};
    const size_t desc_size = (static_cast<size_t>(h.n_descsz) + 3) & ~size_t{3};
    if (name_size > size - at || desc_size > size - at - name_size) break;
    if (h.n_type == NT_GNU_BUILD_ID && h.n_namesz == 4 && std::memcmp(notes + at, "GNU", 4) == 0 && h.n_descsz > 0)
      return std::vector<uint8_t>(notes + at + name_size, notes + at + name_size + h.n_descsz);
    at += name_size + desc_size;
  }
  return {};
}

std::vector<ElfModule> FindElfModules(const std::vector<Mapping>& maps, ProcessMemory& memory,
                                      const std::string& exe_path) {
  const pid_t pid = memory.pid();
  return FindElfModules(maps, memory, exe_path, [pid](const Mapping& m) { return OpenMappedFile(pid, m); });
}

std::vector<ElfModule> FindElfModules(const std::vector<Mapping>& maps, ProcessMemory& memory,
                                      const std::string& exe_path, const MappedFileOpener& open_file,
                                      ElfImageCache* cache) {
  std::vector<ElfModule> modules;
  ElfImageCache kept;
  std::set<std::pair<std::string, uint64_t>> seen;  // (device, inode): one entry per file
  for (const Mapping& m : maps) {
    if (m.inode == 0 || m.offset != 0 || !m.readable || m.path.empty() || m.path[0] == '[') continue;
    if (seen.count({m.device, m.inode})) continue;
    if (m.end - m.start < sizeof(Elf64_Ehdr)) continue;

    ElfHeaders headers;
    std::vector<uint8_t> build_id;
    const ElfImageFacts* known = cache ? StillValid(*cache, m, maps) : nullptr;
    if (known) {
      headers = {known->phdrs, known->min_vaddr, known->max_end};
      build_id = known->build_id;
      kept[m.start] = *known;
    } else {
      std::vector<Mapping> read_from;
      bool reusable = true;
      const ImageReader in_memory = [&](uint64_t offset, void* out, size_t size) {
        const uint64_t address = m.start + offset;
        if (address < m.start || !IsReadableRange(maps, address, size)) return false;
        NoteMappingsRead(maps, address, size, &read_from, &reusable);
        if (memory.ReadExact(address, out, size)) return true;
        reusable = false;  // the file answers instead; a later look may find the memory readable
        return false;
      };
      // The file is opened only when memory does not answer, and at most once per module.
      LazyMappedFile file(open_file, m);
      const ImageReader in_file = [&](uint64_t offset, void* out, size_t size) {
        return file.fd() >= 0 && ReadFileAt(file.fd(), offset, out, size);
      };

      bool from_file = false;
      if (!ReadElfHeaders(in_memory, &headers)) {
        // Unreadable or overwritten in memory: the headers of the mapped file still tell
        // what was loaded.
        headers = ElfHeaders{};
        if (!ReadElfHeaders(in_file, &headers)) continue;
        from_file = true;
      }
      if (!from_file) build_id = ReadBuildId(headers, in_memory, false);
      if (build_id.empty()) {
        // A note overwritten in memory (or headers read from the file): the file's own note.
        ElfHeaders file_headers;
        if (from_file) {
          file_headers = headers;
        } else if (!ReadElfHeaders(in_file, &file_headers)) {
          file_headers = ElfHeaders{};
        }
        build_id = ReadBuildId(file_headers, in_file, true);
      }
      if (cache && reusable)
        kept[m.start] = {headers.phdrs, headers.min_vaddr, headers.max_end, build_id, std::move(read_from)};
    }
    seen.insert({m.device, m.inode});
    const uint64_t bias = m.start - headers.min_vaddr;

    ElfModule module;
    module.path = m.path;
    module.base = m.start;
    module.size = headers.max_end - headers.min_vaddr;
    const uint64_t image_end = m.start + module.size;
    for (const Mapping& other : maps)  // cover every mapping of the file in its image, whatever the headers say
      if (other.inode == m.inode && other.device == m.device && other.start >= m.start && other.start < image_end)
        module.size = std::max(module.size, other.end - m.start);

    module.identifier = std::move(build_id);
    for (const Elf64_Phdr& p : headers.phdrs) {
      if (p.p_type != PT_LOAD || !(p.p_flags & PF_W) || p.p_memsz == 0) continue;
      // A segment whose place in memory wraps around the address space names nothing.
      const uint64_t start = bias + p.p_vaddr;
      const uint64_t end = start + p.p_memsz;
      if (end < start || end > UINT64_MAX - kPage) continue;
      AddReadablePieces(maps, PageDown(start), PageUp(end), &module.data_segments);
    }
    if (module.identifier.empty()) module.identifier = FoldFirstCodePage(maps, m, memory);
    modules.push_back(std::move(module));
  }
  const auto main =
      std::find_if(modules.begin(), modules.end(), [&](const ElfModule& e) { return e.path == exe_path; });
  if (main != modules.end()) std::rotate(modules.begin(), main, main + 1);
  if (cache) *cache = std::move(kept);
  return modules;
}

}  // namespace tolvex::minidump
