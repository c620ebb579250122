// The dynamic linker's list of loaded objects (r_debug / link_map of the crashed
// process), written as the Linux DSO debug stream.
#pragma once

#include "platform/minidump/dump_file.h"
#include "platform/minidump/process_maps.h"
#include "platform/minidump/process_memory.h"

#include <string>
#include <vector>

namespace tolvex::minidump {

// `auxv` is the raw /proc/<pid>/auxv. False (nothing written) when the process has no
// dynamic linker state, e.g. a static program.
bool WriteDsoDebugStream(DumpFile& file, ProcessMemory& memory, const std::vector<Mapping>& maps,
                         const std::string& auxv, LocationDescriptor* location);

// A NUL-terminated text of at most `limit` bytes, read without leaving readable mappings.
std::string ReadRemoteString(ProcessMemory& memory, const std::vector<Mapping>& maps, uint64_t address,
                             size_t limit = 4096);

}  // namespace tolvex::minidump
