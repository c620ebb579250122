// The system information stream: the processor (from cpuid), the processor count and the
// kernel release, with "Linux <release> <version> <machine>" as the service-pack text.
// Never raises.
#pragma once

#include "platform/minidump/dump_context.h"

namespace tolvex::minidump {

void WriteSystemInfoStream(DumpContext& dump);

}  // namespace tolvex::minidump
