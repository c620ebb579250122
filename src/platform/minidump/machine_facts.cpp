/*
 * Collects processor, kernel and distribution facts once and hands out the same object afterwards.
 * Each source fails on its own: an unsupported cpuid leaf or a failed uname leaves its fields
 * zero, and an unreadable file leaves its optional empty.
 */
#include "platform/minidump/machine_facts.h"

#include "platform/minidump/process_maps.h"

#include <cpuid.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>

namespace tolvex::minidump {

namespace {

SystemInfo MakeSystemInfo(std::string* csd_text) {
  SystemInfo s{};
  s.processor_architecture = kArchitectureAmd64;
  s.platform_id = kPlatformLinux;
  const long cpus = ::sysconf(_SC_NPROCESSORS_CONF);
  // The field has 8 bits: 300 processors are stored as 255, and sysconf's -1 on failure becomes 1.
  s.number_of_processors = static_cast<uint8_t>(cpus > 255 ? 255 : (cpus < 1 ? 1 : cpus));

  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
    s.vendor_id[0] = ebx;
    s.vendor_id[1] = edx;
    s.vendor_id[2] = ecx;
  }
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    s.version_information = eax;
    s.feature_information = edx;
    // Example: eax 0x000906EA gives family 6, model 0xE + (9 << 4) = 0x9E and stepping 0xA, so the
    // revision is 0x9E0A.
    unsigned family = (eax >> 8) & 0xf;
    unsigned model = (eax >> 4) & 0xf;
    if (family == 0xf) family += (eax >> 20) & 0xff;
    if (family >= 6) model += ((eax >> 16) & 0xf) << 4;
    s.processor_level = static_cast<uint16_t>(family);
    s.processor_revision = static_cast<uint16_t>((model << 8) | (eax & 0xf));
  }
  if (__get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx)) s.amd_extended_cpu_features = ebx;

  utsname u{};
  if (::uname(&u) == 0) {
    unsigned major = 0, minor = 0, build = 0;
    // Parsing stops at the first part that does not match, so a suffix after the third number is
    // ignored and missing numbers stay 0.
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

std::optional<std::string> ReadOptional(const char* path) {
  std::string text;
  if (!ReadWholeFile(path, &text, 1u << 20)) return std::nullopt;
  return text;
}

MachineFacts ReadMachineFacts() {
  MachineFacts facts;
  facts.system = MakeSystemInfo(&facts.csd_text);
  facts.cpuinfo = ReadOptional("/proc/cpuinfo");
  facts.release = ReadOptional("/etc/lsb-release");
  if (!facts.release) facts.release = ReadOptional("/etc/os-release");
  return facts;
}

}  // namespace

const MachineFacts& GetMachineFacts() {
  static const MachineFacts facts = ReadMachineFacts();
  return facts;
}

}  // namespace tolvex::minidump
