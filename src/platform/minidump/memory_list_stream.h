// The memory list stream: every block of process memory in the dump (the thread stacks,
// and with the data-segments dump type the modules' writable segments). Never raises.
#pragma once

#include "platform/minidump/dump_context.h"

namespace tolvex::minidump {

// With the data-segments dump type: appends the writable segments of every module, less
// the stacks already written, up to the request's limits per module and in total. Runs
// after WriteThreadMemory.
void WriteDataSegments(DumpContext& dump);
// Appends the memory list stream for every block gathered so far.
void WriteMemoryListStream(DumpContext& dump);

}  // namespace tolvex::minidump
