#include "platform/minidump/elf_modules.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

namespace tolvex::minidump {

namespace {

constexpr uint64_t kPage = 4096;
constexpr size_t kMaxNotesSize = 64 * 1024;

uint64_t PageDown(uint64_t v) { return v & ~(kPage - 1); }
uint64_t PageUp(uint64_t v) { return (v + kPage - 1) & ~(kPage - 1); }

void AddReadablePieces(const std::vector<Mapping>& maps, uint64_t start, uint64_t end, std::vector<AddressRange>* out) {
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

}  // namespace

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
  std::vector<ElfModule> modules;
  std::set<std::pair<std::string, uint64_t>> seen;  // (device, inode): one entry per file
  for (const Mapping& m : maps) {
    if (m.inode == 0 || m.offset != 0 || !m.readable || m.path.empty() || m.path[0] == '[') continue;
    if (seen.count({m.device, m.inode})) continue;
    Elf64_Ehdr eh;
    if (m.end - m.start < sizeof eh || !memory.ReadExact(m.start, &eh, sizeof eh)) continue;
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) continue;
    if (eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0 || eh.e_phnum > 512) continue;
    const uint64_t phdr_size = uint64_t{eh.e_phnum} * sizeof(Elf64_Phdr);
    if (!IsReadableRange(maps, m.start + eh.e_phoff, phdr_size)) continue;
    std::vector<Elf64_Phdr> phdrs(eh.e_phnum);
    if (!memory.ReadExact(m.start + eh.e_phoff, phdrs.data(), phdr_size)) continue;

    uint64_t min_vaddr = UINT64_MAX, max_end = 0;
    for (const Elf64_Phdr& p : phdrs) {
      if (p.p_type != PT_LOAD) continue;
      min_vaddr = std::min(min_vaddr, PageDown(p.p_vaddr));
      max_end = std::max(max_end, PageUp(p.p_vaddr + p.p_memsz));
    }
    if (min_vaddr == UINT64_MAX) continue;
    seen.insert({m.device, m.inode});
    const uint64_t bias = m.start - min_vaddr;

    ElfModule module;
    module.path = m.path;
    module.base = m.start;
    module.size = max_end - min_vaddr;
    const uint64_t image_end = m.start + module.size;
    for (const Mapping& other : maps)  // cover every mapping of the file in its image, whatever the headers say
      if (other.inode == m.inode && other.device == m.device && other.start >= m.start && other.start < image_end)
        module.size = std::max(module.size, other.end - m.start);

    for (const Elf64_Phdr& p : phdrs) {
      if (p.p_type == PT_NOTE && module.identifier.empty() && p.p_filesz > 0 && p.p_filesz <= kMaxNotesSize &&
          IsReadableRange(maps, bias + p.p_vaddr, p.p_filesz)) {
        std::vector<uint8_t> notes(p.p_filesz);
        if (memory.ReadExact(bias + p.p_vaddr, notes.data(), notes.size()))
          module.identifier = FindBuildIdNote(notes.data(), notes.size());
      }
      if (p.p_type == PT_LOAD && (p.p_flags & PF_W) && p.p_memsz > 0)
        AddReadablePieces(maps, PageDown(bias + p.p_vaddr), PageUp(bias + p.p_vaddr + p.p_memsz),
                          &module.data_segments);
    }
    if (module.identifier.empty()) module.identifier = FoldFirstCodePage(maps, m, memory);
    modules.push_back(std::move(module));
  }
  const auto main =
      std::find_if(modules.begin(), modules.end(), [&](const ElfModule& e) { return e.path == exe_path; });
  if (main != modules.end()) std::rotate(modules.begin(), main, main + 1);
  return modules;
}

}  // namespace tolvex::minidump
