// /proc/<pid>/stat text: the command name in it is chosen by the process (blanks and
// parentheses included), so the parent field must be found in any text.
#include "platform/proc_info.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)tolvex::platform::ParentIdFromStat(
      QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  return 0;
}
