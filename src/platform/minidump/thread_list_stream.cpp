#include "platform/minidump/thread_list_stream.h"

#include <algorithm>

namespace tolvex::minidump {

namespace {
constexpr uint64_t kRedZone = 128;  // leaf functions keep data below the stack pointer
constexpr size_t kMissingStackSize = 16;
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
  const StackFilter filter(std::move(keep));
  const bool filter_stacks = (dump.request.dump_type & kFilterMemory) != 0;
  dump.stacks.reserve(dump.threads.size());
  dump.contexts.reserve(dump.threads.size());
  dump.memory_list.reserve(dump.memory_list.size() + dump.threads.size());

  for (const ThreadEntry& t : dump.threads) {
    MemoryDescriptor d{};
    if (t.stack.end > t.stack.start) {
      d = dump.CopyMemory(t.stack.start, t.stack.end, filter_stacks ? &filter : nullptr);
    } else {
      // A stack pointer outside every mapping: a small empty block keeps readers happy.
      d.start_of_memory_range = t.context.rsp & ~uint64_t{15};
      d.memory.rva = dump.file.AppendZeros(kMissingStackSize, 16);
      d.memory.data_size = kMissingStackSize;
    }
    dump.stacks.push_back(d);
    dump.memory_list.push_back(d);
  }
  for (const ThreadEntry& t : dump.threads)
    dump.contexts.push_back({sizeof(ContextAmd64), dump.file.AppendRecord(t.context)});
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
