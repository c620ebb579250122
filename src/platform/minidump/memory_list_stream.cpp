/*
 * Adds module data to the dump's block list and then writes that list as a stream.
 * WriteDataSegments cuts the thread stacks out of each segment, so that they are not copied a
 * second time; WriteMemoryListStream has to come after it, since it counts the list as it stands.
 */
#include "platform/minidump/memory_list_stream.h"

#include <algorithm>

namespace tolvex::minidump {

namespace {

// Cuts the parts covered by `holes` out of `range`.
void Subtract(AddressRange range, const std::vector<AddressRange>& holes, std::vector<AddressRange>* out) {
  std::vector<AddressRange> pieces{range};
  for (const AddressRange& h : holes) {
    // An empty hole inside a piece would split it in two for nothing.
    if (h.end <= h.start) continue;
    std::vector<AddressRange> next;
    for (const AddressRange& p : pieces) {
      if (h.end <= p.start || h.start >= p.end) {
        next.push_back(p);
        continue;
      }
      // A piece 0x1000-0x5000 with a hole 0x2000-0x3000 leaves 0x1000-0x2000 and 0x3000-0x5000; a
      // hole covering the whole piece leaves nothing.
      if (p.start < h.start) next.push_back({p.start, h.start});
      if (h.end < p.end) next.push_back({h.end, p.end});
    }
    pieces.swap(next);
  }
  out->insert(out->end(), pieces.begin(), pieces.end());
}

}  // namespace

void WriteDataSegments(DumpContext& dump) {
  if ((dump.request.dump_type & kWithDataSegs) == 0) return;
  std::vector<AddressRange> stacks;
  for (const ThreadEntry& t : dump.threads) stacks.push_back(t.stack);
  const DumpRequest& request = dump.request;
  size_t total = 0;
  for (const ElfModule& m : dump.modules) {
    size_t module_total = 0;
    std::vector<AddressRange> pieces;
    for (const AddressRange& segment : m.data_segments) Subtract(segment, stacks, &pieces);
    for (const AddressRange& p : pieces) {
      // Neither subtraction can wrap: size never exceeds room, so both totals stay within their
      // limits.
      const uint64_t room = std::min(request.data_segment_limit - module_total, request.data_total_limit - total);
      const uint64_t size = std::min<uint64_t>(p.end - p.start, room);
      if (size == 0) break;
      dump.memory_list.push_back(dump.CopyMemory(p.start, p.start + size, nullptr));
      module_total += size;
      total += size;
    }
  }
}

void WriteMemoryListStream(DumpContext& dump) {
  const uint32_t ranges = static_cast<uint32_t>(dump.memory_list.size());
  LocationDescriptor location{};
  location.rva = dump.file.Append(&ranges, sizeof ranges, 8);
  // Alignment 1 keeps the descriptors directly behind the 4-byte count, so two blocks make a
  // stream of 4 + 32 = 36 bytes.
  dump.file.Append(dump.memory_list.data(), dump.memory_list.size() * sizeof(MemoryDescriptor), 1);
  location.data_size = static_cast<uint32_t>(sizeof ranges + dump.memory_list.size() * sizeof(MemoryDescriptor));
  dump.AddStream(kMemoryListStream, location);
}

}  // namespace tolvex::minidump
