#include "platform/minidump/linux_streams.h"

#include "platform/minidump/dso_debug.h"
#include "platform/minidump/machine_facts.h"

#include <string>

namespace tolvex::minidump {

void WriteLinuxStreams(DumpContext& dump) {
  dump.AddStream(kLinuxProcStatusStream, dump.CopyFileStream(dump.ProcPath("status")));
  // No more than the argument strings: a program that rewrote its title past them would
  // have the kernel go on into its environment.
  const AddressRange& args = dump.strings.arguments;
  dump.AddStream(kLinuxCmdLineStream, dump.CopyFileStream(dump.ProcPath("cmdline"),
                                                          args.end > args.start ? args.end - args.start : SIZE_MAX));
  if (dump.auxv) dump.AddStream(kLinuxAuxvStream, dump.AppendTextStream(*dump.auxv));
  dump.AddStream(kLinuxMapsStream, dump.AppendTextStream(dump.maps_text));
  LocationDescriptor dso{};
  if (WriteDsoDebugStream(dump.file, dump.memory, dump.maps, dump.auxv.value_or(std::string()), &dso))
    dump.AddStream(kLinuxDsoDebugStream, dso);
}

void WriteLinuxMachineStreams(DumpContext& dump) {
  const MachineFacts& machine = GetMachineFacts();
  if (machine.cpuinfo) dump.AddStream(kLinuxCpuInfoStream, dump.AppendTextStream(*machine.cpuinfo));
  if (machine.release) dump.AddStream(kLinuxLsbReleaseStream, dump.AppendTextStream(*machine.release));
}

}  // namespace tolvex::minidump
