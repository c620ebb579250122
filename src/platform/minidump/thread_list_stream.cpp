#include "platform/minidump/thread_list_stream.h"

#include "platform/minidump/process_memory.h"

#include <algorithm>

namespace tolvex::minidump {

namespace {
constexpr uint64_t kRedZone = 128;  // leaf functions keep data below the stack pointer
constexpr size_t kMissingStackSize = 16;
constexpr size_t kStackBatchBytes = 1024 * 1024;
}  // namespace

void CollectThreads(DumpContext& dump, const ThreadStopper& stopper) {
  const std::vector<pid_t> tids = stopper.StoppedThreads();
  // Each entry holds two register sets (about 2 KB): growing the list while every thread
  // is stopped would copy them again and again.
  dump.threads.reserve(tids.size() + 1);  // one more for a crashed thread that could not be stopped
  for (pid_t tid : tids) {
    ThreadEntry t;
    t.tid = tid;
    if (!ReadThreadRegisters(tid, &t.registers)) continue;  // ended meanwhile
    t.context = ContextFromRegisters(t.registers);
    dump.threads.push_back(t);
  }
}

void PlaceStacks(DumpContext& dump) {
  size_t others = 0;  // threads other than the crashed one placed so far
  for (ThreadEntry& t : dump.threads) {
    const uint64_t sp = t.context.rsp;
    const Mapping* m = FindMapping(dump.maps, sp);
    if (!m || !m->readable) continue;
    t.stack_map = {m->start, m->end};
    const bool crashed = t.tid == dump.request.crashed_thread;
    const size_t limit = crashed                                      ? dump.request.crashed_stack_limit
                         : others++ < dump.request.full_stack_threads ? dump.request.stack_limit
                                                                      : dump.request.extra_thread_stack_limit;
    const uint64_t low = sp > kRedZone ? (sp - kRedZone) & ~uint64_t{7} : 0;
    t.stack.start = std::max(m->start, low);
    t.stack.end = std::min<uint64_t>(m->end, t.stack.start + limit);
  }
}

void WriteThreadMemory(DumpContext& dump) {
  std::vector<AddressRange> keep;
  for (const Mapping& m : dump.maps)
    if (m.executable) keep.push_back({m.start, m.end});
  for (const ThreadEntry& t : dump.threads) keep.push_back(t.stack_map);
  if (dump.request.dump_type & kFilterMemory) dump.stack_filter.emplace(std::move(keep));
  const StackFilter* filter = dump.stack_filter ? &*dump.stack_filter : nullptr;
  dump.stacks.reserve(dump.threads.size());
  dump.contexts.reserve(dump.threads.size());
  dump.memory_list.reserve(dump.memory_list.size() + dump.threads.size());

  // The stacks are read in batches, many threads' in one system call (most hold only the
  // top of their stack). When they all fit in memory they are kept as read, their place
  // in the file held with zeros, and filtered and written by WriteHeldStacks once the
  // process runs again; else each batch is filtered and appended at once.
  size_t total = 0;
  for (const ThreadEntry& t : dump.threads) total += static_cast<size_t>(t.stack.end - t.stack.start);
  const bool hold = total <= dump.request.held_stack_limit;
  std::vector<uint8_t> batch;
  std::vector<uint8_t>& bytes = hold ? dump.held_stack_bytes : batch;
  bytes.resize(hold ? total : kStackBatchBytes);
  std::vector<MemoryPiece> pieces;
  for (size_t first = 0; first < dump.threads.size();) {
    size_t last = first, used = 0;
    pieces.clear();
    for (; last < dump.threads.size(); ++last) {
      const AddressRange& s = dump.threads[last].stack;
      const size_t size = static_cast<size_t>(s.end - s.start);
      if (size > bytes.size() - used) {
        if (last != first) break;
        bytes.resize(size);  // one stack larger than a batch (a request's own limits)
      }
      pieces.push_back({s.start, bytes.data() + used, size});
      used += size;
    }
    dump.memory.ReadPieces(pieces.data(), pieces.size());
    for (size_t i = first; i < last; ++i) {
      const ThreadEntry& t = dump.threads[i];
      const MemoryPiece& p = pieces[i - first];
      MemoryDescriptor d{};
      if (p.size > 0 && hold) {
        d.start_of_memory_range = p.address;
        d.memory.rva = dump.file.AppendZeros(p.size, 16);
        d.memory.data_size = static_cast<uint32_t>(p.size);
        dump.held_stacks.push_back(
            {d.memory.rva, p.address, static_cast<size_t>(static_cast<uint8_t*>(p.out) - bytes.data()), p.size});
      } else if (p.size > 0) {
        d = dump.AppendMemory(p.address, static_cast<uint8_t*>(p.out), p.size, filter);
      } else {
        // A stack pointer outside every mapping: a small empty block keeps readers happy.
        d.start_of_memory_range = t.context.rsp & ~uint64_t{15};
        d.memory.rva = dump.file.AppendZeros(kMissingStackSize, 16);
        d.memory.data_size = kMissingStackSize;
      }
      dump.stacks.push_back(d);
      dump.memory_list.push_back(d);
    }
    first = last;
  }
  for (const ThreadEntry& t : dump.threads)
    dump.contexts.push_back({sizeof(ContextAmd64), dump.file.AppendRecord(t.context)});
}

void WriteHeldStacks(DumpContext& dump) {
  const StackFilter* filter = dump.stack_filter ? &*dump.stack_filter : nullptr;
  for (const DumpContext::HeldStack& s : dump.held_stacks) {
    uint8_t* bytes = dump.held_stack_bytes.data() + s.offset;
    ScrubMemory(dump.left_out, s.address, bytes, s.size, filter);
    dump.file.WriteAt(s.rva, bytes, s.size);
  }
  dump.held_stacks.clear();
  std::vector<uint8_t>().swap(dump.held_stack_bytes);
}

void WriteThreadListStream(DumpContext& dump) {
  const uint32_t count = static_cast<uint32_t>(dump.threads.size());
  LocationDescriptor location{};
  location.rva = dump.file.Append(&count, sizeof count, 8);
  for (size_t i = 0; i < dump.threads.size(); ++i) {
    Thread t{};
    t.thread_id = static_cast<uint32_t>(dump.threads[i].tid);
    t.stack = dump.stacks[i];
    t.thread_context = dump.contexts[i];
    dump.file.Append(&t, sizeof t, 1);
  }
  location.data_size = static_cast<uint32_t>(sizeof count + dump.threads.size() * sizeof(Thread));
  dump.AddStream(kThreadListStream, location);
}

}  // namespace tolvex::minidump
