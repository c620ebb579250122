// Stack memory filtered down to what a stack walk needs: a 64-bit word survives only
// when it can point into code or into a stack; every other word is written as zero.
#pragma once

#include "platform/minidump/elf_modules.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolvex::minidump {

class StackFilter {
 public:
  // Ranges of code and of stacks; overlapping or unsorted input is fine.
  explicit StackFilter(std::vector<AddressRange> keep);
  bool Keeps(uint64_t value) const;
  // Filters a block that starts at an address aligned to 8 bytes; a tail shorter than
  // a word is zeroed.
  void Apply(uint8_t* bytes, size_t size) const;

 private:
  std::vector<AddressRange> keep_;
};

}  // namespace tolvex::minidump
