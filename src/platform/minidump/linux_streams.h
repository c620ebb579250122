// The Linux streams: copies of /proc/cpuinfo, the process's status, cmdline, auxv and
// maps, the distribution's release file, and the dynamic linker's list of loaded objects.
// A source that cannot be read is left out of the dump; nothing here raises. There is no
// environment stream: the crashed process's environment (tokens, passwords) stays on the
// user's machine.
#pragma once

#include "platform/minidump/dump_context.h"

namespace tolvex::minidump {

void WriteLinuxStreams(DumpContext& dump);

}  // namespace tolvex::minidump
