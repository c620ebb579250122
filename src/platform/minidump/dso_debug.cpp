/*
 * Follows the crashed process's own pointers: from the auxiliary vector to the program headers, on
 * to the dynamic section, and through its DT_DEBUG entry to the linker's list of objects. Each
 * address is checked against the mappings before it is read, because any of these pointers may be
 * corrupt. Nothing is appended until the linker's state has been read, so a false return leaves
 * the file as it was.
 */
#include "platform/minidump/dso_debug.h"

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstring>

namespace tolvex::minidump {

namespace {

// Both caps bound loops driven by the process's memory: a list whose l_next leads back into itself
// ends after 4096 objects.
constexpr size_t kMaxObjects = 4096;
constexpr size_t kMaxDynamicEntries = 4096;

struct RemoteLinkMap {
  uint64_t l_addr, l_name, l_ld, l_next, l_prev;
};

struct RemoteDebug {
  int32_t r_version;
  int32_t pad;
  uint64_t r_map, r_brk;
  int32_t r_state;
  int32_t pad2;
  uint64_t r_ldbase;
};

template <typename T>
bool ReadRecord(ProcessMemory& memory, const std::vector<Mapping>& maps, uint64_t address, T* out) {
  return IsReadableRange(maps, address, sizeof(T)) && memory.ReadExact(address, out, sizeof(T));
}

}  // namespace

std::string ReadRemoteString(ProcessMemory& memory, const std::vector<Mapping>& maps, uint64_t address, size_t limit) {
  std::string text;
  char block[256];
  while (text.size() < limit) {
    // Looked up afresh for each block, so a text may run on into an adjoining mapping; at an
    // unreadable one, what was gathered so far is returned.
    const Mapping* m = FindMapping(maps, address);
    if (!m || !m->readable) break;
    const size_t n = static_cast<size_t>(std::min<uint64_t>({sizeof block, m->end - address, limit - text.size()}));
    if (!memory.ReadExact(address, block, n)) break;
    const char* nul = static_cast<const char*>(std::memchr(block, 0, n));
    if (nul) {
      text.append(block, static_cast<size_t>(nul - block));
      return text;
    }
    text.append(block, n);
    address += n;
  }
  return text;
}

bool WriteDsoDebugStream(DumpFile& file, ProcessMemory& memory, const std::vector<Mapping>& maps,
                         const std::string& auxv, LocationDescriptor* location) {
  uint64_t phdr_address = 0, phnum = 0;
  for (size_t at = 0; at + 16 <= auxv.size(); at += 16) {
    uint64_t type, value;
    std::memcpy(&type, auxv.data() + at, 8);
    std::memcpy(&value, auxv.data() + at + 8, 8);
    if (type == AT_PHDR) phdr_address = value;
    if (type == AT_PHNUM) phnum = value;
  }
  if (!phdr_address || !phnum || phnum > 512) return false;
  std::vector<Elf64_Phdr> phdrs(phnum);
  if (!IsReadableRange(maps, phdr_address, phnum * sizeof(Elf64_Phdr)) ||
      !memory.ReadExact(phdr_address, phdrs.data(), phnum * sizeof(Elf64_Phdr)))
    return false;
  uint64_t bias = 0, dynamic_vaddr = 0;
  bool have_dynamic = false;
  for (const Elf64_Phdr& p : phdrs) {
    // With the headers at 0x555555554040 and p_vaddr 0x40, the bias is 0x555555554000. Without a
    // PT_PHDR entry it stays 0, so addresses are taken as they stand.
    if (p.p_type == PT_PHDR) bias = phdr_address - p.p_vaddr;
    if (p.p_type == PT_DYNAMIC) {
      dynamic_vaddr = p.p_vaddr;
      have_dynamic = true;
    }
  }
  if (!have_dynamic) return false;
  const uint64_t dynamic = bias + dynamic_vaddr;

  std::vector<Elf64_Dyn> entries;
  uint64_t r_debug_address = 0;
  for (size_t i = 0; i < kMaxDynamicEntries; ++i) {
    Elf64_Dyn d;
    if (!ReadRecord(memory, maps, dynamic + i * sizeof d, &d)) break;
    // Stored before the DT_NULL test, so the terminator is part of the copied table.
    entries.push_back(d);
    if (d.d_tag == DT_DEBUG) r_debug_address = d.d_un.d_ptr;
    if (d.d_tag == DT_NULL) break;
  }
  RemoteDebug debug{};
  if (!r_debug_address || !ReadRecord(memory, maps, r_debug_address, &debug)) return false;

  std::vector<LinkMap64> objects;
  uint64_t next = debug.r_map;
  while (next && objects.size() < kMaxObjects) {
    RemoteLinkMap lm;
    if (!ReadRecord(memory, maps, next, &lm)) break;
    LinkMap64 out{};
    out.addr = lm.l_addr;
    out.ld = lm.l_ld;
    // Each name goes into the file during the walk, so the object records are held back and
    // appended together afterwards as one unbroken array.
    out.name = file.AppendString(ReadRemoteString(memory, maps, lm.l_name));
    objects.push_back(out);
    next = lm.l_next;
  }
  const uint32_t map_rva = objects.empty() ? 0 : file.Append(objects.data(), objects.size() * sizeof(LinkMap64), 8);

  Debug64 record{};
  record.version = static_cast<uint32_t>(debug.r_version);
  record.map = map_rva;
  record.dso_count = static_cast<uint32_t>(objects.size());
  record.brk = debug.r_brk;
  record.ldbase = debug.r_ldbase;
  record.dynamic = dynamic;
  location->rva = file.AppendRecord(record);
  // Alignment 1 puts the dynamic entries directly behind the record, as data_size counts the two
  // as one piece.
  file.Append(entries.data(), entries.size() * sizeof(Elf64_Dyn), 1);
  location->data_size = static_cast<uint32_t>(sizeof record + entries.size() * sizeof(Elf64_Dyn));
  return true;
}

}  // namespace tolvex::minidump
