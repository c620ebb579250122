// Facts about processes read from /proc.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolvex::platform {

// A pidfd of the process (close it when done), or -1 with errno set; identifiers
// outside 1 to 2^31-1 give EINVAL.
int OpenProcessFd(uint32_t pid);
// Parent of the process; 0 when the process is not found or its record is unreadable.
uint32_t ParentProcessId(uint32_t pid);
// The parent field of the text of a /proc/<pid>/stat file; 0 when the text is malformed.
uint32_t ParentIdFromStat(std::string_view stat);
// The process's start time (clock ticks after boot, field 22 of /proc/<pid>/stat): with
// the identifier it names one process even after the identifier is reused. 0 when the
// process does not exist or has ended (a zombie counts as ended).
uint64_t ProcessStartTime(uint32_t pid);
// File name of the process's executable (from /proc/<pid>/exe, else /proc/<pid>/comm);
// empty when the process does not exist.
std::string ProcessImageName(uint32_t pid);
// The process's command line, arguments joined by single blanks.
std::string ProcessCommandLine(uint32_t pid);
// "<host>\<user>" for the effective user; empty when the account cannot be looked up.
std::string CurrentAccountName();
// "PRETTY_NAME of /etc/os-release, kernel release x64", e.g. "Debian GNU/Linux 12 (bookworm) 6.1.0 x64".
std::string LinuxOsName();

}  // namespace tolvex::platform
