#include "platform/minidump/misc_info_stream.h"

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace tolvex::minidump {

namespace {

MiscInfo MakeMiscInfo(pid_t pid, const std::string& stat) {
  MiscInfo m{};
  m.size_of_info = sizeof m;
  m.flags1 = kMiscInfoProcessId;
  m.process_id = static_cast<uint32_t>(pid);

  if (stat.empty()) return m;
  // Fields after the command name, which may hold blanks and parentheses itself.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return m;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  unsigned long long utime = 0, stime = 0, start_ticks = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
    if (index == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
    if (index == 22) {
      start_ticks = std::strtoull(field.c_str(), nullptr, 10);
      break;
    }
  }
  // The boot time from the clocks (as the kernel computes "btime" for /proc/stat), not
  // from reading /proc/stat, whose per-processor and interrupt lines take a while to read.
  timespec real{}, since_boot{};
  const long ticks = ::sysconf(_SC_CLK_TCK);
  if (ticks <= 0 || ::clock_gettime(CLOCK_REALTIME, &real) != 0 || ::clock_gettime(CLOCK_BOOTTIME, &since_boot) != 0)
    return m;
  const unsigned long long boot = static_cast<unsigned long long>(real.tv_sec - since_boot.tv_sec);
  m.flags1 |= kMiscInfoProcessTimes;
  m.process_create_time = static_cast<uint32_t>(boot + start_ticks / static_cast<unsigned long long>(ticks));
  m.process_user_time = static_cast<uint32_t>(utime / static_cast<unsigned long long>(ticks));
  m.process_kernel_time = static_cast<uint32_t>(stime / static_cast<unsigned long long>(ticks));
  return m;
}

}  // namespace

void WriteMiscInfoStream(DumpContext& dump) {
  const MiscInfo misc = MakeMiscInfo(dump.request.pid, dump.stat_text);
  dump.AddStream(kMiscInfoStream, {sizeof misc, dump.file.AppendRecord(misc)});
}

}  // namespace tolvex::minidump
