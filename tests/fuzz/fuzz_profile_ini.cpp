// Limit files are shared by every user of the machine: any text must read and
// round-trip through a write without a crash.
#include "platform/profile_ini.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto ini = tolvex::platform::ProfileIni::FromText(
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  const QString section = QStringLiteral("app_0000000B");
  const qint64 count = ini.ReadInteger(section, QStringLiteral("Count"), 0);
  ini.WriteString(section, QStringLiteral("Count"), QString::number(count + 1));
  const auto again = tolvex::platform::ProfileIni::FromText(ini.ToText());
  if (again.ReadInteger(section, QStringLiteral("Count"), 0) != count + 1) __builtin_trap();
  return 0;
}
