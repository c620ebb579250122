#include "platform/minidump/linux_streams.h"

#include "platform/minidump/dso_debug.h"

#include <string>

namespace tolvex::minidump {

void WriteLinuxStreams(DumpContext& dump) {
  dump.AddStream(kLinuxCpuInfoStream, dump.CopyFileStream("/proc/cpuinfo"));
  dump.AddStream(kLinuxProcStatusStream, dump.CopyFileStream(dump.ProcPath("status")));
  LocationDescriptor lsb = dump.CopyFileStream("/etc/lsb-release");
  if (!lsb.rva) lsb = dump.CopyFileStream("/etc/os-release");
  dump.AddStream(kLinuxLsbReleaseStream, lsb);
  dump.AddStream(kLinuxCmdLineStream, dump.CopyFileStream(dump.ProcPath("cmdline")));
  dump.AddStream(kLinuxAuxvStream, dump.CopyFileStream(dump.ProcPath("auxv")));
  dump.AddStream(kLinuxMapsStream, dump.CopyFileStream(dump.ProcPath("maps")));
  std::string auxv;
  ReadWholeFile(dump.ProcPath("auxv"), &auxv, 64 * 1024);
  LocationDescriptor dso{};
  if (WriteDsoDebugStream(dump.file, dump.memory, dump.maps, auxv, &dso)) dump.AddStream(kLinuxDsoDebugStream, dso);
}

}  // namespace tolvex::minidump
