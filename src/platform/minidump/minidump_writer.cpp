#include "platform/minidump/minidump_writer.h"

#include "platform/minidump/dump_context.h"
#include "platform/minidump/dump_error.h"
#include "platform/minidump/exception_stream.h"
#include "platform/minidump/linux_streams.h"
#include "platform/minidump/machine_facts.h"
#include "platform/minidump/memory_list_stream.h"
#include "platform/minidump/misc_info_stream.h"
#include "platform/minidump/module_list_stream.h"
#include "platform/minidump/system_info_stream.h"
#include "platform/minidump/thread_list_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

namespace tolvex::minidump {

namespace {

// What the dump holds is kept in memory up to this, so that the file is written after
// the process runs again; a larger dump (data segments near their limits) goes on to
// the file while the process is still stopped.
constexpr size_t kHeldBytes = 32u << 20;
// The part of it made ready before the stop, about what the streams of the threads
// counted then take (4 KB a thread, and the mappings' text), at most what a dump of
// about two thousand threads takes. The stacks and data segments are not counted: what
// they fill is made ready as they are read, and memory made ready that a small process
// never fills would only delay its end.
constexpr size_t kPreparedBytes = 8u << 20;
constexpr size_t kPreparedBase = 64u << 10;
constexpr size_t kPreparedPerThread = 4u << 10;

size_t PreparedBytes(const EarlyRead* early) {
  if (!early) return 0;
  return std::min(kPreparedBytes, kPreparedBase + early->maps_text.size() + early->thread_count * kPreparedPerThread);
}

// Everything the streams need from the process, read before the first byte is written.
void ReadProcess(DumpContext& dump, const ThreadStopper& stopper, const EarlyRead* early) {
  const std::string pid = std::to_string(dump.request.pid);
  if (ReadWholeFile(dump.ProcPath("maps"), &dump.maps_text)) dump.maps = ParseMaps(dump.maps_text);
  if (dump.maps.empty()) throw DumpError("cannot read the mappings of process " + pid);
  ReadWholeFile(dump.ProcPath("stat"), &dump.stat_text, 64 * 1024);
  dump.strings = ParseStringAreas(dump.stat_text);
  dump.left_out = {dump.strings.arguments, dump.strings.environment};
  CollectThreads(dump, stopper);
  if (dump.threads.empty()) throw DumpError("no thread of process " + pid + " could be read");
  ReadCrashRecord(dump);
  PlaceStacks(dump);
  CollectModules(dump, early);
  if (early && early->auxv) {
    dump.auxv = early->auxv;
  } else {
    std::string auxv;
    if (ReadWholeFile(dump.ProcPath("auxv"), &auxv, 64 * 1024)) dump.auxv = std::move(auxv);
  }
}

// The header's place at the start of the file; filled by WriteHeader.
void ReserveHeader(DumpContext& dump) {
  const Header header{};
  dump.file.Append(&header, sizeof header, 1);
}

// Appends the stream directory and patches the header in front.
void WriteHeader(DumpContext& dump) {
  Header header{};
  header.signature = kHeaderSignature;
  header.version = kHeaderVersion;
  header.stream_count = static_cast<uint32_t>(dump.directory.size());
  header.stream_directory_rva = dump.file.Append(dump.directory.data(), dump.directory.size() * sizeof(Directory), 8);
  header.time_date_stamp = static_cast<uint32_t>(std::time(nullptr));
  header.flags = dump.request.dump_type;
  dump.file.WriteAt(0, &header, sizeof header);
}

}  // namespace

EarlyRead ReadBeforeStop(pid_t pid) {
  EarlyRead early;
  early.pid = pid;
  early.thread_count = CountThreads(pid);
  const std::string proc = "/proc/" + std::to_string(pid) + "/";
  std::string auxv;
  if (ReadWholeFile(proc + "auxv", &auxv, 64 * 1024)) early.auxv = std::move(auxv);
  if (!ReadWholeFile(proc + "maps", &early.maps_text)) return early;
  const std::vector<Mapping> maps = ParseMaps(early.maps_text);
  early.exe_path = ReadExePath(pid);
  ProcessMemory memory(pid);
  // Only what the images' headers say is kept: the module list is made from the maps
  // read once the process is stopped.
  FindElfModules(
      maps, memory, early.exe_path, [pid](const Mapping& m) { return OpenMappedFile(pid, m); }, &early.images);
  return early;
}

MinidumpWriter::MinidumpWriter(int fd, const DumpRequest& request, const EarlyRead* early)
    : early_(early && early->pid == request.pid ? early : nullptr) {
  if (::ftruncate(fd, 0) != 0) throw DumpError(std::string("cannot truncate the dump file: ") + std::strerror(errno));
  dump_ = std::make_unique<DumpContext>(fd, request);
  dump_->file.HoldUpTo(kHeldBytes, PreparedBytes(early_));
}

MinidumpWriter::~MinidumpWriter() = default;

void MinidumpWriter::Capture(const ThreadStopper& threads) {
  DumpContext& dump = *dump_;
  ReadProcess(dump, threads, early_);

  // Memory first, so that the stream records that point into it follow it.
  ReserveHeader(dump);
  WriteThreadMemory(dump);
  WriteDataSegments(dump);

  WriteThreadListStream(dump);
  WriteModuleListStream(dump);
  WriteMemoryListStream(dump);
  WriteExceptionStream(dump);
  WriteMiscInfoStream(dump);
  WriteLinuxStreams(dump);
}

void MinidumpWriter::Finish() {
  DumpContext& dump = *dump_;
  WriteHeldStacks(dump);
  // What the dump says about the machine rather than the process (reading /proc/cpuinfo
  // alone asks every processor for its clock) waits until the process no longer does.
  WriteSystemInfoStream(dump);
  WriteLinuxMachineStreams(dump);
  WriteHeader(dump);
  const int code = dump.file.Finish();
  if (code != 0) throw DumpError(std::string("cannot write the dump file: ") + std::strerror(code));
}

void WriteMinidump(int fd, const DumpRequest& request, const EarlyRead* early, const std::function<void()>& once_read) {
  // The memory the dump is held in is made ready before the threads stop.
  MinidumpWriter writer(fd, request, early);
  ThreadStopper threads;
  threads.Attach(request.pid);
  writer.Capture(threads);
  threads.Detach();
  if (once_read) once_read();
  writer.Finish();
}

}  // namespace tolvex::minidump
