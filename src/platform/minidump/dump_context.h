// What the stream writers share while one dump is written: the request, the output file,
// the stopped process's memory, and what was read from the process before the first byte
// was written (mappings, threads, the crash record, modules, where its argument and
// environment strings are); then the memory ranges and stream directory entries gathered
// as the streams are appended. Also the copy helpers the streams use. Copying never
// fails: unreadable bytes come out as zeros, and a write error is kept by the DumpFile
// until the end.
#pragma once

#include "platform/minidump/dump_file.h"
#include "platform/minidump/elf_modules.h"
#include "platform/minidump/minidump_format.h"
#include "platform/minidump/minidump_writer.h"
#include "platform/minidump/process_maps.h"
#include "platform/minidump/process_memory.h"
#include "platform/minidump/stack_filter.h"
#include "platform/minidump/string_areas.h"
#include "platform/minidump/thread_context.h"

#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvex::minidump {

struct ThreadEntry {
  pid_t tid = 0;
  ThreadRegisters registers;
  ContextAmd64 context{};
  AddressRange stack;      // empty when the stack pointer is in no readable mapping
  AddressRange stack_map;  // the whole mapping that holds the stack
};

// The crash as the catcher handed it over: the signal and the state at the faulting
// instruction.
struct CrashRecord {
  siginfo_t info{};
  ContextAmd64 context{};
};

// Zeros the bytes of `bytes` (the process's memory from `address` on) that fall in
// `left_out`, then filters them through `filter` when one is given.
void ScrubMemory(const std::vector<AddressRange>& left_out, uint64_t address, uint8_t* bytes, size_t size,
                 const StackFilter* filter);

struct DumpContext {
  DumpContext(int fd, const DumpRequest& dump_request);

  // "/proc/<pid>/<entry>" of the dumped process.
  std::string ProcPath(const char* entry) const;
  // Copies [start, end) of the process into the file (16-byte aligned), through `filter`
  // when one is given. The argument and environment strings come out as zeros.
  MemoryDescriptor CopyMemory(uint64_t start, uint64_t end, const StackFilter* filter);
  // The same for bytes already read from `start` on; they are changed in place.
  MemoryDescriptor AppendMemory(uint64_t start, uint8_t* bytes, size_t size, const StackFilter* filter);
  // Copies a file, at most `limit` bytes of it, into the file; an empty location (rva 0)
  // when it cannot be opened. An empty file gives a one-byte stream, so its source still
  // shows as present.
  LocationDescriptor CopyFileStream(const std::string& path, size_t limit = SIZE_MAX);
  // The same for text already read (the maps file, read once for both uses).
  LocationDescriptor AppendTextStream(const std::string& text);
  // Lists a stream in the directory; a stream that was not written (rva 0) is left out.
  void AddStream(uint32_t type, LocationDescriptor location);

  const DumpRequest& request;
  DumpFile file;
  ProcessMemory memory;

  // Read from the process before writing.
  std::string maps_text;  // the maps file as read
  std::vector<Mapping> maps;
  std::string stat_text;               // the stat file as read
  std::optional<std::string> auxv;     // the auxiliary vector, when it could be read
  StringAreas strings;                 // the argument and environment strings
  std::vector<AddressRange> left_out;  // ranges written as zeros in every copy
  std::vector<ThreadEntry> threads;    // the crashed thread first when the crash record was read
  std::optional<CrashRecord> crash;
  std::vector<ElfModule> modules;

  // Stacks read while the process was stopped, to be filtered and written after.
  struct HeldStack {
    uint32_t rva;
    uint64_t address;
    size_t offset;  // in held_stack_bytes
    size_t size;
  };
  std::optional<StackFilter> stack_filter;  // when the dump type filters stacks
  std::vector<uint8_t> held_stack_bytes;
  std::vector<HeldStack> held_stacks;

  // Gathered while writing. stacks and contexts follow the order of `threads`.
  std::vector<MemoryDescriptor> stacks;
  std::vector<LocationDescriptor> contexts;
  std::vector<MemoryDescriptor> memory_list;
  std::vector<Directory> directory;

 private:
  void AppendBlock(uint64_t address, uint8_t* bytes, size_t size, const StackFilter* filter);

  // Left uninitialised: a page of it is given memory only when a copy first reaches it,
  // so a process whose ranges are small never pays for the whole block.
  std::unique_ptr<uint8_t[]> block_;
};

}  // namespace tolvex::minidump
