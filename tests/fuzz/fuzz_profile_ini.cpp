// Limit files are shared by every user of the machine: any text must read and
// round-trip through a write without a crash.
#include "platform/profile_ini.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto ini = tolvex::platform::ProfileIni::FromText(std::string(reinterpret_cast<const char*>(data), size));
  const std::string section = "app_0000000B";
  const int64_t count = ini.ReadInteger(section, "Count", 0);
  ini.WriteString(section, "Count", std::to_string(count + 1));
  const auto again = tolvex::platform::ProfileIni::FromText(ini.ToText());
  if (again.ReadInteger(section, "Count", 0) != count + 1) __builtin_trap();
  return 0;
}
