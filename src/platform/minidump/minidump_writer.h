// Our minidump writer for Linux x86-64 processes: the published minidump format with
// the Linux streams. What does not change while the process runs (its modules' headers
// and build ids, the auxiliary vector) may be read before it is stopped; the rest is
// read while a ThreadStopper holds its threads, and the file is written, with what it
// says about the machine, once they run again. The dump's memory is bounded by the
// request's limits, whatever the size of the dumped process.
#pragma once

#include "platform/minidump/dump_error.h"
#include "platform/minidump/elf_modules.h"
#include "platform/minidump/minidump_format.h"
#include "platform/minidump/thread_stopper.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
  // Stacks up to this much in all are kept as read and filtered once the process runs
  // again (about 7000 threads with the limits above); more are filtered while it is stopped.
  size_t held_stack_limit = 16 * 1024 * 1024;
  size_t data_total_limit = 16 * 1024 * 1024;
};

// What was read of a process while it still ran. Its mappings may change until it is
// stopped: the writer reads them again then and takes over only what they still back.
struct EarlyRead {
  pid_t pid = 0;
  std::string maps_text;  // empty when the maps could not be read
  std::string exe_path;
  std::optional<std::string> auxv;  // fixed when the program was started
  ElfImageCache images;             // the headers and build ids of its modules
  size_t thread_count = 0;          // as the process counted them then (0: unknown)
};

// Reads the above of process `pid`, so that the process stays stopped for less time.
// Optional: the writer reads it all itself without it. Never raises (what cannot be read
// now is read once the process is stopped).
EarlyRead ReadBeforeStop(pid_t pid);

struct DumpContext;

// One dump in two steps: Capture while the threads are stopped, Finish once they run
// again. Raises DumpError (dump_error.h) with the reason when the process's mappings or
// threads cannot be read or the file cannot be written; a partial file may remain.
class MinidumpWriter {
 public:
  // `fd` is positioned anywhere; the file is truncated and the dump starts at offset 0.
  // `early`, when given, must outlive the writer.
  MinidumpWriter(int fd, const DumpRequest& request, const EarlyRead* early = nullptr);
  ~MinidumpWriter();
  MinidumpWriter(const MinidumpWriter&) = delete;
  MinidumpWriter& operator=(const MinidumpWriter&) = delete;

  // Reads every thread `threads` holds stopped and everything else the dump holds of the
  // process: the thread list, module list, memory list, exception (when the record could
  // be read), misc info and the process's Linux streams. The bytes are kept in memory (up
  // to a bound past which they go to the file at once).
  void Capture(const ThreadStopper& threads);
  // Adds what the dump says about the machine (system info, /proc/cpuinfo, the release
  // file) and writes the header and whatever is still held into the file.
  void Finish();

 private:
  std::unique_ptr<DumpContext> dump_;
  const EarlyRead* early_;
};

// The whole dump of request.pid: the writer made ready, every thread stopped and read
// (Capture), the threads let go, `once_read` called when given (the process is no longer
// needed), then the file written (Finish). Raises DumpError as the writer does; the
// threads are let go whatever happens.
void WriteMinidump(int fd, const DumpRequest& request, const EarlyRead* early = nullptr,
                   const std::function<void()>& once_read = {});

}  // namespace tolvex::minidump
