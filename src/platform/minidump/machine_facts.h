// What the dump says about the machine rather than the process: the system information
// record (processor from cpuid, processor count, kernel release) with its service-pack
// text "Linux <release> <version> <machine>", /proc/cpuinfo and the distribution's
// release file. Read once per run, when the dump is finished (the process no longer
// waits for it), and kept.
// Never raises: a file that cannot be read is simply absent.
#pragma once

#include "platform/minidump/minidump_format.h"

#include <optional>
#include <string>

namespace tolvex::minidump {

struct MachineFacts {
  SystemInfo system{};  // csd_version_rva is filled when the record is written
  std::string csd_text;
  std::optional<std::string> cpuinfo;  // /proc/cpuinfo
  std::optional<std::string> release;  // /etc/lsb-release, else /etc/os-release
};

// The facts, read at the first call (thread-safe) and kept for the run.
const MachineFacts& GetMachineFacts();

}  // namespace tolvex::minidump
