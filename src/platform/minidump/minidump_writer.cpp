#include "platform/minidump/minidump_writer.h"

#include "platform/minidump/dso_debug.h"
#include "platform/minidump/dump_file.h"
#include "platform/minidump/elf_modules.h"
#include "platform/minidump/process_maps.h"
#include "platform/minidump/process_memory.h"
#include "platform/minidump/stack_filter.h"
#include "platform/minidump/system_streams.h"
#include "platform/minidump/thread_context.h"
#include "tolvex_handoff.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>

namespace tolvex::minidump {

namespace {

constexpr size_t kCopyBlock = 256 * 1024;
constexpr uint64_t kRedZone = 128;  // leaf functions keep data below the stack pointer
constexpr size_t kMissingStackSize = 16;

struct ThreadEntry {
  pid_t tid = 0;
  ThreadRegisters registers;
  ContextAmd64 context{};
  AddressRange stack;      // empty when the stack pointer is in no readable mapping
  AddressRange stack_map;  // the whole mapping that holds the stack
};

struct CrashRecord {
  siginfo_t info{};
  ContextAmd64 context{};
};

std::string ReadLink(const std::string& path) {
  char buffer[4096];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Cuts the parts covered by `holes` out of `range`.
void Subtract(AddressRange range, const std::vector<AddressRange>& holes, std::vector<AddressRange>* out) {
  std::vector<AddressRange> pieces{range};
  for (const AddressRange& h : holes) {
    if (h.end <= h.start) continue;
    std::vector<AddressRange> next;
    for (const AddressRange& p : pieces) {
      if (h.end <= p.start || h.start >= p.end) {
        next.push_back(p);
        continue;
      }
      if (p.start < h.start) next.push_back({p.start, h.start});
      if (h.end < p.end) next.push_back({h.end, p.end});
    }
    pieces.swap(next);
  }
  out->insert(out->end(), pieces.begin(), pieces.end());
}

bool IsFaultSignal(int signo) {
  return signo == SIGSEGV || signo == SIGBUS || signo == SIGILL || signo == SIGFPE || signo == SIGTRAP;
}

class Writer {
 public:
  Writer(int fd, const DumpRequest& request) : request_(request), file_(fd), memory_(request.pid), block_(kCopyBlock) {}

  bool Run(const ThreadStopper& stopper, std::string* error);

 private:
  void CollectThreads(const ThreadStopper& stopper);
  std::optional<CrashRecord> ReadCrashRecord();
  void PlaceStacks();
  MemoryDescriptor CopyMemory(uint64_t start, uint64_t end, const StackFilter* filter);
  LocationDescriptor CopyFileStream(const std::string& path);
  void AddStream(uint32_t type, LocationDescriptor location) {
    if (location.rva) directory_.push_back({type, location});
  }
  void WriteThreadList(const std::vector<MemoryDescriptor>& stacks, const std::vector<LocationDescriptor>& contexts);
  void WriteModuleList();
  void WriteDataSegments();

  const DumpRequest& request_;
  DumpFile file_;
  ProcessMemory memory_;
  std::vector<uint8_t> block_;
  std::vector<Mapping> maps_;
  std::vector<ThreadEntry> threads_;
  std::vector<ElfModule> modules_;
  std::vector<MemoryDescriptor> memory_list_;
  std::vector<Directory> directory_;
};

void Writer::CollectThreads(const ThreadStopper& stopper) {
  for (pid_t tid : stopper.StoppedThreads()) {
    ThreadEntry t;
    t.tid = tid;
    if (!ReadThreadRegisters(tid, &t.registers)) continue;  // ended meanwhile
    t.context = ContextFromRegisters(t.registers);
    threads_.push_back(t);
  }
}

std::optional<CrashRecord> Writer::ReadCrashRecord() {
  tolvex_exception_pointers pointers{};
  if (!IsReadableRange(maps_, request_.exception_pointers, sizeof pointers) ||
      !memory_.ReadExact(request_.exception_pointers, &pointers, sizeof pointers))
    return std::nullopt;
  CrashRecord crash;
  // Only the part of ucontext_t the kernel writes into a signal frame is read.
  constexpr size_t kFrameSize = offsetof(ucontext_t, uc_sigmask);
  ucontext_t uc{};
  if (!IsReadableRange(maps_, pointers.siginfo, sizeof crash.info) ||
      !memory_.ReadExact(pointers.siginfo, &crash.info, sizeof crash.info) ||
      !IsReadableRange(maps_, pointers.ucontext, kFrameSize) || !memory_.ReadExact(pointers.ucontext, &uc, kFrameSize))
    return std::nullopt;
  uint8_t fxsave[512];
  const uint64_t fpregs = reinterpret_cast<uint64_t>(uc.uc_mcontext.fpregs);
  const bool has_fx =
      fpregs && IsReadableRange(maps_, fpregs, sizeof fxsave) && memory_.ReadExact(fpregs, fxsave, sizeof fxsave);
  ThreadRegisters fallback;
  for (const ThreadEntry& t : threads_)
    if (t.tid == request_.crashed_thread) fallback = t.registers;
  crash.context = ContextFromSignalFrame(uc.uc_mcontext.gregs, has_fx ? fxsave : nullptr, fallback);
  return crash;
}

void Writer::PlaceStacks() {
  for (ThreadEntry& t : threads_) {
    const uint64_t sp = t.context.rsp;
    const Mapping* m = FindMapping(maps_, sp);
    if (!m || !m->readable) continue;
    t.stack_map = {m->start, m->end};
    const size_t limit = t.tid == request_.crashed_thread ? request_.crashed_stack_limit : request_.stack_limit;
    const uint64_t low = sp > kRedZone ? (sp - kRedZone) & ~uint64_t{7} : 0;
    t.stack.start = std::max(m->start, low);
    t.stack.end = std::min<uint64_t>(m->end, t.stack.start + limit);
  }
}

MemoryDescriptor Writer::CopyMemory(uint64_t start, uint64_t end, const StackFilter* filter) {
  MemoryDescriptor d{};
  d.start_of_memory_range = start;
  file_.PadTo(16);
  d.memory.rva = static_cast<uint32_t>(file_.Position());
  for (uint64_t at = start; at < end;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kCopyBlock, end - at));
    memory_.Read(at, block_.data(), n);
    if (filter) filter->Apply(block_.data(), n);
    file_.Append(block_.data(), n, 1);
    at += n;
  }
  d.memory.data_size = static_cast<uint32_t>(end - start);
  return d;
}

LocationDescriptor Writer::CopyFileStream(const std::string& path) {
  LocationDescriptor location{};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return location;
  file_.PadTo(8);
  const uint64_t start = file_.Position();
  size_t total = 0;
  for (;;) {
    const ssize_t n = ::read(fd, block_.data(), block_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    file_.Append(block_.data(), static_cast<size_t>(n), 1);
    total += static_cast<size_t>(n);
  }
  ::close(fd);
  if (total == 0) {
    // An empty stream still names its source as present.
    location.rva = file_.Append("", 1, 1);
    return location;
  }
  location.rva = static_cast<uint32_t>(start);
  location.data_size = static_cast<uint32_t>(total);
  return location;
}

void Writer::WriteThreadList(const std::vector<MemoryDescriptor>& stacks,
                             const std::vector<LocationDescriptor>& contexts) {
  const uint32_t count = static_cast<uint32_t>(threads_.size());
  LocationDescriptor location{};
  location.rva = file_.Append(&count, sizeof count, 8);
  for (size_t i = 0; i < threads_.size(); ++i) {
    Thread t{};
    t.thread_id = static_cast<uint32_t>(threads_[i].tid);
    t.stack = stacks[i];
    t.thread_context = contexts[i];
    file_.Append(&t, sizeof t, 1);
  }
  location.data_size = static_cast<uint32_t>(sizeof count + threads_.size() * sizeof(Thread));
  AddStream(kThreadListStream, location);
}

void Writer::WriteModuleList() {
  std::vector<Module> records;
  for (const ElfModule& m : modules_) {
    Module r{};
    r.base_of_image = m.base;
    r.size_of_image = static_cast<uint32_t>(std::min<uint64_t>(m.size, std::numeric_limits<uint32_t>::max()));
    r.module_name_rva = file_.AppendString(m.path);
    std::vector<uint8_t> cv(4);
    std::memcpy(cv.data(), &kCodeViewElfSignature, 4);
    cv.insert(cv.end(), m.identifier.begin(), m.identifier.end());
    r.cv_record.rva = file_.Append(cv.data(), cv.size(), 4);
    r.cv_record.data_size = static_cast<uint32_t>(cv.size());
    records.push_back(r);
  }
  const uint32_t count = static_cast<uint32_t>(records.size());
  LocationDescriptor location{};
  location.rva = file_.Append(&count, sizeof count, 8);
  if (!records.empty()) file_.Append(records.data(), records.size() * sizeof(Module), 1);
  location.data_size = static_cast<uint32_t>(sizeof count + records.size() * sizeof(Module));
  AddStream(kModuleListStream, location);
}

void Writer::WriteDataSegments() {
  std::vector<AddressRange> stacks;
  for (const ThreadEntry& t : threads_) stacks.push_back(t.stack);
  size_t total = 0;
  for (const ElfModule& m : modules_) {
    size_t module_total = 0;
    std::vector<AddressRange> pieces;
    for (const AddressRange& segment : m.data_segments) Subtract(segment, stacks, &pieces);
    for (const AddressRange& p : pieces) {
      const uint64_t room = std::min(request_.data_segment_limit - module_total, request_.data_total_limit - total);
      const uint64_t size = std::min<uint64_t>(p.end - p.start, room);
      if (size == 0) break;
      memory_list_.push_back(CopyMemory(p.start, p.start + size, nullptr));
      module_total += size;
      total += size;
    }
  }
}

bool Writer::Run(const ThreadStopper& stopper, std::string* error) {
  maps_ = ReadProcessMaps(request_.pid);
  if (maps_.empty()) {
    *error = "cannot read the mappings of process " + std::to_string(request_.pid);
    return false;
  }
  CollectThreads(stopper);
  if (threads_.empty()) {
    *error = "no thread of process " + std::to_string(request_.pid) + " could be read";
    return false;
  }
  std::optional<CrashRecord> crash;
  if (request_.exception_pointers) {
    crash = ReadCrashRecord();
    if (crash) {
      auto it = std::find_if(threads_.begin(), threads_.end(),
                             [&](const ThreadEntry& t) { return t.tid == request_.crashed_thread; });
      if (it == threads_.end()) {
        threads_.push_back({});
        it = threads_.end() - 1;
        it->tid = request_.crashed_thread;
      }
      it->context = crash->context;
      // The crashed thread comes first, as readers show the first thread by default.
      std::rotate(threads_.begin(), it, it + 1);
    }
  }
  PlaceStacks();
  modules_ = FindElfModules(maps_, memory_, ReadLink("/proc/" + std::to_string(request_.pid) + "/exe"));

  std::vector<AddressRange> keep;
  for (const Mapping& m : maps_)
    if (m.executable) keep.push_back({m.start, m.end});
  for (const ThreadEntry& t : threads_) keep.push_back(t.stack_map);
  const StackFilter filter(std::move(keep));
  const bool filter_stacks = (request_.dump_type & kFilterMemory) != 0;

  Header header{};
  file_.Append(&header, sizeof header, 1);

  std::vector<MemoryDescriptor> stacks;
  for (const ThreadEntry& t : threads_) {
    MemoryDescriptor d{};
    if (t.stack.end > t.stack.start) {
      d = CopyMemory(t.stack.start, t.stack.end, filter_stacks ? &filter : nullptr);
    } else {
      // A stack pointer outside every mapping: a small empty block keeps readers happy.
      d.start_of_memory_range = t.context.rsp & ~uint64_t{15};
      d.memory.rva = file_.AppendZeros(kMissingStackSize, 16);
      d.memory.data_size = kMissingStackSize;
    }
    stacks.push_back(d);
    memory_list_.push_back(d);
  }
  std::vector<LocationDescriptor> contexts;
  for (const ThreadEntry& t : threads_) contexts.push_back({sizeof(ContextAmd64), file_.AppendRecord(t.context)});
  if (request_.dump_type & kWithDataSegs) WriteDataSegments();

  WriteThreadList(stacks, contexts);
  WriteModuleList();

  const uint32_t ranges = static_cast<uint32_t>(memory_list_.size());
  LocationDescriptor memory_location{};
  memory_location.rva = file_.Append(&ranges, sizeof ranges, 8);
  file_.Append(memory_list_.data(), memory_list_.size() * sizeof(MemoryDescriptor), 1);
  memory_location.data_size = static_cast<uint32_t>(sizeof ranges + memory_list_.size() * sizeof(MemoryDescriptor));
  AddStream(kMemoryListStream, memory_location);

  if (crash) {
    ExceptionStream e{};
    e.thread_id = static_cast<uint32_t>(request_.crashed_thread);
    e.exception_record.exception_code = static_cast<uint32_t>(crash->info.si_signo);
    e.exception_record.exception_flags = static_cast<uint32_t>(crash->info.si_code);
    e.exception_record.exception_address =
        IsFaultSignal(crash->info.si_signo) ? reinterpret_cast<uint64_t>(crash->info.si_addr) : crash->context.rip;
    e.thread_context = contexts.front();
    AddStream(kExceptionStream, {sizeof e, file_.AppendRecord(e)});
  }

  std::string csd;
  SystemInfo system = MakeSystemInfo(&csd);
  system.csd_version_rva = file_.AppendString(csd);
  AddStream(kSystemInfoStream, {sizeof system, file_.AppendRecord(system)});
  const MiscInfo misc = MakeMiscInfo(request_.pid);
  AddStream(kMiscInfoStream, {sizeof misc, file_.AppendRecord(misc)});

  const std::string proc = "/proc/" + std::to_string(request_.pid) + "/";
  AddStream(kLinuxCpuInfoStream, CopyFileStream("/proc/cpuinfo"));
  AddStream(kLinuxProcStatusStream, CopyFileStream(proc + "status"));
  LocationDescriptor lsb = CopyFileStream("/etc/lsb-release");
  if (!lsb.rva) lsb = CopyFileStream("/etc/os-release");
  AddStream(kLinuxLsbReleaseStream, lsb);
  AddStream(kLinuxCmdLineStream, CopyFileStream(proc + "cmdline"));
  AddStream(kLinuxEnvironStream, CopyFileStream(proc + "environ"));
  AddStream(kLinuxAuxvStream, CopyFileStream(proc + "auxv"));
  AddStream(kLinuxMapsStream, CopyFileStream(proc + "maps"));
  std::string auxv;
  ReadWholeFile(proc + "auxv", &auxv, 64 * 1024);
  LocationDescriptor dso{};
  if (WriteDsoDebugStream(file_, memory_, maps_, auxv, &dso)) AddStream(kLinuxDsoDebugStream, dso);

  header.signature = kHeaderSignature;
  header.version = kHeaderVersion;
  header.stream_count = static_cast<uint32_t>(directory_.size());
  header.stream_directory_rva = file_.Append(directory_.data(), directory_.size() * sizeof(Directory), 8);
  header.time_date_stamp = static_cast<uint32_t>(std::time(nullptr));
  header.flags = request_.dump_type;
  file_.WriteAt(0, &header, sizeof header);

  const int code = file_.Finish();
  if (code != 0) {
    *error = std::string("cannot write the dump file: ") + std::strerror(code);
    return false;
  }
  return true;
}

}  // namespace

bool WriteMinidump(int fd, const DumpRequest& request, const ThreadStopper& threads, std::string* error) {
  if (::ftruncate(fd, 0) != 0) {
    *error = std::string("cannot truncate the dump file: ") + std::strerror(errno);
    return false;
  }
  Writer writer(fd, request);
  return writer.Run(threads, error);
}

}  // namespace tolvex::minidump
