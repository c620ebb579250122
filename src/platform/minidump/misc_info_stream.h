// The miscellaneous information stream: the process id and, when /proc tells them, the
// process's start time and its user and kernel CPU seconds. Never raises.
#pragma once

#include "platform/minidump/dump_context.h"

namespace tolvex::minidump {

void WriteMiscInfoStream(DumpContext& dump);

}  // namespace tolvex::minidump
