// The loaded ELF files of a process, found from its mappings and their headers in
// memory: one entry per file, with its build id and its writable (data) segments.
// The crashed process's memory is hostile input: when the headers or the build-id
// note in memory are unreadable or corrupt, the mapped file on disk answers instead.
#pragma once

#include "platform/minidump/process_maps.h"
#include "platform/minidump/process_memory.h"

#include <elf.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tolvex::minidump {

struct AddressRange {
  uint64_t start = 0;
  uint64_t end = 0;
};

struct ElfModule {
  std::string path;
  uint64_t base = 0;
  uint64_t size = 0;
  // The GNU build id; without one, 16 bytes folded from the first page of code.
  std::vector<uint8_t> identifier;
  // Writable segments (.data, .bss, ...), each piece inside one readable mapping.
  std::vector<AddressRange> data_segments;
};

// What one image's headers and build-id note said, with the mappings its memory was read
// from. A later look at the same process takes them over, without reading again, while
// those mappings are unchanged and none of them is writable: nothing in the process can
// then have changed the bytes they came from.
struct ElfImageFacts {
  std::vector<Elf64_Phdr> phdrs;
  uint64_t min_vaddr = 0;  // first page of the lowest PT_LOAD
  uint64_t max_end = 0;    // end of the highest PT_LOAD, page-aligned
  std::vector<uint8_t> build_id;
  std::vector<Mapping> read_from;
};
// By the address of the image's first mapping.
using ElfImageCache = std::map<uint64_t, ElfImageFacts>;

// Opens the file behind a mapping for reading; a descriptor the caller closes, or -1.
using MappedFileOpener = std::function<int(const Mapping& mapping)>;

// The file mapped at `mapping` in process `pid`: /proc/<pid>/map_files/ first, else the
// path the mapping names when it is still the same file (device and inode). -1 when
// neither opens as a plain file. Never blocks.
int OpenMappedFile(pid_t pid, const Mapping& mapping);

// The path /proc/<pid>/exe names; empty when it cannot be read.
std::string ReadExePath(pid_t pid);

// The main executable (the file `exe_path` names) comes first, the rest in address order.
// Files are opened with OpenMappedFile for memory.pid().
std::vector<ElfModule> FindElfModules(const std::vector<Mapping>& maps, ProcessMemory& memory,
                                      const std::string& exe_path);
// The same with another way to reach the mapped files (tests, fuzzers), and a cache:
// when given, images it holds facts for that are still valid are not read again, and it
// is left holding the facts of this call's images that may be reused.
std::vector<ElfModule> FindElfModules(const std::vector<Mapping>& maps, ProcessMemory& memory,
                                      const std::string& exe_path, const MappedFileOpener& open_file,
                                      ElfImageCache* cache = nullptr);

// The build id in a block of ELF notes, or empty.
std::vector<uint8_t> FindBuildIdNote(const uint8_t* notes, size_t size);

}  // namespace tolvex::minidump
