// The Linux streams: copies of the process's status, cmdline, auxv and maps and the
// dynamic linker's list of loaded objects (read while the process is stopped), and of
// /proc/cpuinfo and the distribution's release file (the machine's, written once the
// process runs again). A source that cannot be read is left out of the dump; nothing
// here raises. There is no environment stream: the crashed process's environment
// (tokens, passwords) stays on the user's machine.
#pragma once

#include "platform/minidump/dump_context.h"

namespace tolvex::minidump {

void WriteLinuxStreams(DumpContext& dump);
void WriteLinuxMachineStreams(DumpContext& dump);

}  // namespace tolvex::minidump
