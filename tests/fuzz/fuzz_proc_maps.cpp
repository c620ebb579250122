// /proc/<pid>/maps text: the paths in it are chosen by the crashed program (any bytes a
// file name may hold), so the parser and the look-ups over its result must take anything.
#include "platform/minidump/process_maps.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolvex::minidump;
  const std::vector<Mapping> maps = ParseMaps(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const Mapping& m : maps) {
    if (m.end <= m.start) __builtin_trap();
    if (FindMapping(maps, m.start) == nullptr) __builtin_trap();
    (void)IsReadableRange(maps, m.start, m.end - m.start);
    (void)IsReadableRange(maps, m.end - 1, UINT64_MAX);
  }
  return 0;
}
