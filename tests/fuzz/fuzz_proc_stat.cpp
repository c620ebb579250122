// /proc/<pid>/stat text: the command name in it is chosen by the process (blanks and
// parentheses included), so the parent field must be found in any text.
#include "platform/proc_info.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)tolvex::platform::ParentIdFromStat(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
