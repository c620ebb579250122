// The loaded ELF files of a process, found from its mappings and their headers in
// memory: one entry per file, with its build id and its writable (data) segments.
#pragma once

#include "platform/minidump/process_maps.h"
#include "platform/minidump/process_memory.h"

#include <cstdint>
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

// The main executable (the file `exe_path` names) comes first, the rest in address order.
std::vector<ElfModule> FindElfModules(const std::vector<Mapping>& maps, ProcessMemory& memory,
                                      const std::string& exe_path);

// The build id in a block of ELF notes, or empty.
std::vector<uint8_t> FindBuildIdNote(const uint8_t* notes, size_t size);

}  // namespace tolvex::minidump
