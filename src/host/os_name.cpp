/*
 * Produces operating-system names in two independent ways. OsNameTable is a pure lookup that turns
 * Windows version facts into a name, going by platform and version number, then by workstation or
 * server, suite and build. OperatingSystemName does not consult that table: it takes the Linux
 * name from the platform layer and keeps it.
 */
#include "host/os_name.h"

#include "platform/proc_info.h"

namespace tolvex::host {

std::string OsNameTable(const OsVersionInfo& v) {
  const std::string arch = v.x64 ? "x64" : "x86";
  std::string name;
  if (v.platform == OsVersionInfo::Platform::Win9x) {
    std::string shortname;
    if (v.major == 4 && v.minor == 0)
      shortname = "95";
    else if (v.major == 4 && v.minor == 10)
      shortname = (v.service_pack.size() >= 2 && v.service_pack[1] == 'A') ? "98SE" : "98";
    else if (v.major == 4 && v.minor == 90)
      shortname = "ME";
    else
      shortname = "Unknown";
    name = std::string("Windows ") + shortname;
  } else if (v.platform == OsVersionInfo::Platform::WinNT) {
    std::string shortname;
    if (v.major <= 4)
      shortname = "NT";
    else if (v.major == 5 && v.minor == 0)
      shortname = "2000";
    else if (v.major == 5 && v.minor == 1)
      shortname = "XP";
    else if (v.major == 5 && v.minor == 2)
      shortname = "2003";
    else if (v.major == 6 && v.minor == 0 && v.workstation)
      shortname = std::string("Vista ") + arch;
    else if (v.major == 6 && v.minor <= 3 && !v.workstation) {
      // Minors 3 and 2 are settled before the suite mask is looked at, so the mask matters only
      // for 6.0 and 6.1.
      if (v.minor == 3)
        shortname = "2012 R2";
      else if (v.minor == 2)
        shortname = "2012";
      else if (v.suite_mask & 0x8000)
        shortname = "2011";
      else if (v.minor == 1)
        shortname = "2008 R2";
      else
        shortname = "2008";
      shortname += arch;
    } else if (v.major == 6 && v.minor >= 1 && v.minor <= 3 && v.workstation) {
      shortname = std::string(v.minor == 1 ? "7" : v.minor == 2 ? "8" : "8.1") + arch;
    } else if (v.major == 10 && v.minor == 0 && v.workstation) {
      shortname = std::string(v.build >= 22000 ? "11" : "10") + arch;
    } else if (v.major == 10 && v.minor == 0) {
      // The thresholds run from high to low because the first match wins: build 17763 fails 22000,
      // passes 17000 and gives "2019".
      shortname = std::string(v.build >= 22000 ? "2021" : v.build >= 17000 ? "2019" : "2016") + arch;
    }
    // An empty short name means no branch matched: version 6.4 gives "Unknown (6.4)", with no
    // "Windows" in front.
    name = shortname.empty() ? "Unknown (" + std::to_string(v.major) + '.' + std::to_string(v.minor) + ')'
                             : std::string("Windows ") + shortname;
  } else {
    name = "Windows Unknown";
  }
  // The space is added even when the service pack is empty, so such names end in a blank.
  return name + ' ' + v.service_pack;
}

std::string OperatingSystemName() {
  static const std::string name = platform::LinuxOsName();
  return name;
}

}  // namespace tolvex::host
