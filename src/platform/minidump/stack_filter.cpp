/*
 * Zeros stack words that don't point into a set of kept address ranges. The constructor sorts and
 * merges the ranges, and the lookup depends on the result being ordered and disjoint. Filtering
 * works in place, word by word.
 */
#include "platform/minidump/stack_filter.h"

#include <algorithm>
#include <cstring>

namespace tolvex::minidump {

StackFilter::StackFilter(std::vector<AddressRange> keep) {
  std::sort(keep.begin(), keep.end(), [](const AddressRange& a, const AddressRange& b) { return a.start < b.start; });
  for (const AddressRange& r : keep) {
    if (r.end <= r.start) continue;
    // Touching ranges merge as well: 0x1000-0x2000 and 0x2000-0x3000 become 0x1000-0x3000.
    if (!keep_.empty() && r.start <= keep_.back().end)
      keep_.back().end = std::max(keep_.back().end, r.end);
    else
      keep_.push_back(r);
  }
}

bool StackFilter::Keeps(uint64_t value) const {
  // Most words (small numbers, text, flags) lie outside every range: no search for them.
  if (keep_.empty() || value < keep_.front().start || value >= keep_.back().end) return false;
  auto it = std::upper_bound(keep_.begin(), keep_.end(), value,
                             [](uint64_t v, const AddressRange& r) { return v < r.start; });
  if (it == keep_.begin()) return false;
  --it;
  return value < it->end;
}

void StackFilter::Apply(uint8_t* bytes, size_t size) const {
  size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    if (word != 0 && !Keeps(word)) std::memset(bytes + at, 0, 8);
  }
  // A block of 13 bytes has one whole word; the 5 bytes after it are zeroed unchecked.
  std::memset(bytes + at, 0, size - at);
}

}  // namespace tolvex::minidump
