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

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

namespace tolvex::minidump {

namespace {

// Everything the streams need from the process, read before the first byte is written.
void ReadProcess(DumpContext& dump, const ThreadStopper& stopper) {
  const std::string pid = std::to_string(dump.request.pid);
  if (ReadWholeFile(dump.ProcPath("maps"), &dump.maps_text)) dump.maps = ParseMaps(dump.maps_text);
  if (dump.maps.empty()) throw DumpError("cannot read the mappings of process " + pid);
  dump.strings = ReadStringAreas(dump.request.pid);
  dump.left_out = {dump.strings.arguments, dump.strings.environment};
  CollectThreads(dump, stopper);
  if (dump.threads.empty()) throw DumpError("no thread of process " + pid + " could be read");
  ReadCrashRecord(dump);
  PlaceStacks(dump);
  CollectModules(dump);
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

void PrepareMachineFacts() { GetMachineFacts(); }

void WriteMinidump(int fd, const DumpRequest& request, const ThreadStopper& threads) {
  if (::ftruncate(fd, 0) != 0) throw DumpError(std::string("cannot truncate the dump file: ") + std::strerror(errno));
  DumpContext dump(fd, request);
  ReadProcess(dump, threads);

  // Memory first, so that the stream records that point into it follow it.
  ReserveHeader(dump);
  WriteThreadMemory(dump);
  WriteDataSegments(dump);

  WriteThreadListStream(dump);
  WriteModuleListStream(dump);
  WriteMemoryListStream(dump);
  WriteExceptionStream(dump);
  WriteSystemInfoStream(dump);
  WriteMiscInfoStream(dump);
  WriteLinuxStreams(dump);
  WriteHeader(dump);

  const int code = dump.file.Finish();
  if (code != 0) throw DumpError(std::string("cannot write the dump file: ") + std::strerror(code));
}

}  // namespace tolvex::minidump
