// The system information and miscellaneous information records.
#pragma once

#include "platform/minidump/minidump_format.h"

#include <sys/types.h>

#include <string>

namespace tolvex::minidump {

// csd_version_rva is left 0; `csd_text` receives "Linux <release> <version> <machine>".
SystemInfo MakeSystemInfo(std::string* csd_text);
// Process id and times (start time and CPU seconds) from /proc.
MiscInfo MakeMiscInfo(pid_t pid);

}  // namespace tolvex::minidump
