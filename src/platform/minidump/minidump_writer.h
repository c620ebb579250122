// Our minidump writer for Linux x86-64 processes: the published minidump format with
// the Linux streams. The process's threads must be held stopped by a ThreadStopper for
// the whole call. Memory is copied in blocks straight into the file, so the writer's own
// memory does not grow with the size of the dumped process.
#pragma once

#include "platform/minidump/dump_error.h"
#include "platform/minidump/minidump_format.h"
#include "platform/minidump/thread_stopper.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace tolvex::minidump {

// Data segments, filtered stacks, no optional data.
inline constexpr uint32_t kDefaultDumpType = kWithDataSegs | kFilterMemory | kWithoutOptionalData;

struct DumpRequest {
  pid_t pid = 0;
  pid_t crashed_thread = 0;
  // Address in the dumped process of the catcher's exception pointers record
  // (tolvex_exception_pointers in tolvex_handoff.h). 0: the dump has no exception stream.
  uint64_t exception_pointers = 0;
  uint32_t dump_type = kDefaultDumpType;
  // Bounds that keep the dump small whatever the process does.
  size_t crashed_stack_limit = 512 * 1024;
  size_t stack_limit = 128 * 1024;
  // Threads after the first `full_stack_threads` ones (in /proc order; the crashed one is
  // never among them) keep only the top of their stacks, which holds the frames a reader
  // needs to tell what a waiting thread waits for: a process of a thousand threads still
  // gives a dump of a few megabytes.
  size_t full_stack_threads = 16;
  size_t extra_thread_stack_limit = 2 * 1024;
  size_t data_segment_limit = 4 * 1024 * 1024;  // per module
  size_t data_total_limit = 16 * 1024 * 1024;
};

// Reads what the dump says about the machine (processor, kernel, distribution) ahead of
// the dump, so that the dumped process stays stopped for less time. Optional: the writer
// reads it itself when this was not called. Never raises.
void PrepareMachineFacts();

// Writes the dump into `fd` (positioned anywhere; the file is truncated and the dump
// starts at offset 0): the header, then thread list, module list, memory list, exception
// (when the record could be read), system info, misc info and the Linux streams. Raises
// DumpError (dump_error.h) with the reason when the process's mappings or threads cannot
// be read or the file cannot be written; a partial file may remain.
void WriteMinidump(int fd, const DumpRequest& request, const ThreadStopper& threads);

}  // namespace tolvex::minidump
