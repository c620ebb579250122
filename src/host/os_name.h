// Operating-system names for the log header.
#pragma once

#include <cstdint>
#include <string>

namespace tolvex::host {

// The facts of a Windows version query, for the name table below.
struct OsVersionInfo {
  enum class Platform { Win9x, WinNT, Other };
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  Platform platform = Platform::WinNT;
  bool workstation = true;
  uint32_t suite_mask = 0;
  std::string service_pack;
  bool x64 = true;
};

// The Windows name table ("Windows 7x64 Service Pack 1", "Windows Vista x86 ").
std::string OsNameTable(const OsVersionInfo& info);

// The name this program reports: the Linux name, computed once and kept.
std::string OperatingSystemName();

}  // namespace tolvex::host
