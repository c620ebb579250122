// Where the kernel keeps a process's argument and environment strings: the block at the
// top of the main thread's stack that fields 48 to 51 of /proc/<pid>/stat name
// (arg_start, arg_end, env_start, env_end). The dump writes zeros in place of these
// bytes in every memory range it copies: the environment may hold passwords and tokens,
// and the arguments are in the command-line stream already.
#pragma once

#include "platform/minidump/elf_modules.h"

#include <sys/types.h>

#include <string_view>
#include <vector>

namespace tolvex::minidump {

struct StringAreas {
  AddressRange arguments;    // empty when unknown
  AddressRange environment;  // empty when unknown
};

// Parses the text of /proc/<pid>/stat. A missing, zero or reversed pair of fields gives
// an empty range (the kernel shows zeros to a reader that may not trace the process).
StringAreas ParseStringAreas(std::string_view stat);
// Reads them for process pid; both empty when the file cannot be read.
StringAreas ReadStringAreas(pid_t pid);

// Zeros the bytes of `block` (which holds the process's memory from `address` on) that
// fall inside any of the ranges.
void ZeroRanges(const std::vector<AddressRange>& ranges, uint64_t address, uint8_t* block, size_t size);

}  // namespace tolvex::minidump
