/*
 * Writes the system information stream from the shared machine facts.
 */
#include "platform/minidump/system_info_stream.h"

#include "platform/minidump/machine_facts.h"

namespace tolvex::minidump {

void WriteSystemInfoStream(DumpContext& dump) {
  const MachineFacts& facts = GetMachineFacts();
  // Works on a copy, because the string's offset belongs to this dump alone.
  SystemInfo system = facts.system;
  system.csd_version_rva = dump.file.AppendString(facts.csd_text);
  dump.AddStream(kSystemInfoStream, {sizeof system, dump.file.AppendRecord(system)});
}

}  // namespace tolvex::minidump
