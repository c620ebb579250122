/*
 * Builds two records: one describing the processor and kernel, the other the process's id and
 * times. The first asks cpuid and uname, the second parses /proc text. Both start zeroed, so a
 * source that fails leaves its fields at zero or a fallback value instead of stopping the dump.
 */
#include "platform/minidump/system_streams.h"

#include "platform/minidump/process_maps.h"

#include <cpuid.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace tolvex::minidump {

SystemInfo MakeSystemInfo(std::string* csd_text) {
  SystemInfo s{};
  s.processor_architecture = kArchitectureAmd64;
  s.platform_id = kPlatformLinux;
  const long cpus = ::sysconf(_SC_NPROCESSORS_CONF);
  // The count is stored in one byte: more than 255 processors are recorded as 255, and a failed
  // query as 1.
  s.number_of_processors = static_cast<uint8_t>(cpus > 255 ? 255 : (cpus < 1 ? 1 : cpus));

  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
    // The vendor text is spread over the registers in the order ebx, edx, ecx.
    s.vendor_id[0] = ebx;
    s.vendor_id[1] = edx;
    s.vendor_id[2] = ecx;
  }
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    s.version_information = eax;
    s.feature_information = edx;
    unsigned family = (eax >> 8) & 0xf;
    unsigned model = (eax >> 4) & 0xf;
    // The extended bits are added only for base family 15, and the extended model from family 6
    // on. For eax 0x906ea this gives family 6, model 0x9e and stepping 0xa, so the revision is
    // 0x9e0a.
    if (family == 0xf) family += (eax >> 20) & 0xff;
    if (family >= 6) model += ((eax >> 16) & 0xf) << 4;
    s.processor_level = static_cast<uint16_t>(family);
    s.processor_revision = static_cast<uint16_t>((model << 8) | (eax & 0xf));
  }
  if (__get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx)) s.amd_extended_cpu_features = ebx;

  utsname u{};
  if (::uname(&u) == 0) {
    unsigned major = 0, minor = 0, build = 0;
    // Parsing stops at the first mismatch and leaves the remaining numbers 0: "5.15.0-91" gives 5,
    // 15 and 0.
    std::sscanf(u.release, "%u.%u.%u", &major, &minor, &build);
    s.major_version = major;
    s.minor_version = minor;
    s.build_number = build;
    *csd_text = std::string("Linux ") + u.release + " " + u.version + " " + u.machine;
  } else {
    *csd_text = "Linux";
  }
  return s;
}

// Returns a record with only the process id when a source is missing; the times flag is set once
// the boot time and tick rate are known.
MiscInfo MakeMiscInfo(pid_t pid) {
  MiscInfo m{};
  m.size_of_info = sizeof m;
  m.flags1 = kMiscInfoProcessId;
  m.process_id = static_cast<uint32_t>(pid);

  std::string stat, system_stat;
  if (!ReadWholeFile("/proc/" + std::to_string(pid) + "/stat", &stat) || !ReadWholeFile("/proc/stat", &system_stat))
    return m;
  // Fields after the command name, which may hold blanks and parentheses itself.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return m;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  unsigned long long utime = 0, stime = 0, start_ticks = 0;
  // Fields are numbered from 1 and the name is field 2, so the text after it starts at 3.
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
    if (index == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
    if (index == 22) {
      start_ticks = std::strtoull(field.c_str(), nullptr, 10);
      break;
    }
  }
  // The leading newline ties the match to the start of a line; the 7 below skips the matched text.
  const size_t btime_at = system_stat.find("\nbtime ");
  const long ticks = ::sysconf(_SC_CLK_TCK);
  if (btime_at == std::string::npos || ticks <= 0) return m;
  const unsigned long long boot = std::strtoull(system_stat.c_str() + btime_at + 7, nullptr, 10);
  m.flags1 |= kMiscInfoProcessTimes;
  // The start time counts ticks since boot: at 100 ticks a second, 12345 ticks add 123 whole
  // seconds to the boot time.
  m.process_create_time = static_cast<uint32_t>(boot + start_ticks / static_cast<unsigned long long>(ticks));
  m.process_user_time = static_cast<uint32_t>(utime / static_cast<unsigned long long>(ticks));
  m.process_kernel_time = static_cast<uint32_t>(stime / static_cast<unsigned long long>(ticks));
  return m;
}

}  // namespace tolvex::minidump
