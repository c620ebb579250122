/*
 * Checks the naming of operating systems: a table test feeds made-up version records to
 * OsNameTable and compares the whole text, and a second test asks for the name of the running
 * Linux system. The table needs no such system, since each record is filled in by hand.
 */
#include "host/os_name.h"

#include <gtest/gtest.h>

using tolvex::host::OsNameTable;
using tolvex::host::OsVersionInfo;

namespace {

// The service pack text follows a space even when it is empty, hence the trailing spaces; " A"
// brings its own space, so "Windows 98SE  A" has two. Build numbers split version 10.0: a
// workstation at 19045 is 10 and at 22000 is 11, while servers go from 2016 at 14393 to 2019 at
// 17763. An unlisted NT version keeps its numbers, as in "Unknown (6.4) ".
TEST(OsNameTable, NamesInOrderOfTest) {
  using P = OsVersionInfo::Platform;
  struct Case {
    uint32_t major, minor, build;
    P platform;
    bool workstation;
    // Matters for server 6.1, where 0x8000 turns "2008 R2" into "2011"; server 6.2 is "2012" with
    // the same bit.
    uint32_t suite;
    const char* sp;
    bool x64;
    const char* expected;
  } const cases[] = {
      {4, 0, 0, P::Win9x, true, 0, "", false, "Windows 95 "},
      {4, 10, 0, P::Win9x, true, 0, " A", false, "Windows 98SE  A"},
      {4, 10, 0, P::Win9x, true, 0, "", false, "Windows 98 "},
      {4, 90, 0, P::Win9x, true, 0, "", false, "Windows ME "},
      {4, 20, 0, P::Win9x, true, 0, "", false, "Windows Unknown "},
      {4, 0, 0, P::WinNT, true, 0, "Service Pack 6", false, "Windows NT Service Pack 6"},
      {5, 0, 0, P::WinNT, true, 0, "", false, "Windows 2000 "},
      {5, 1, 0, P::WinNT, true, 0, "Service Pack 3", false, "Windows XP Service Pack 3"},
      {5, 2, 0, P::WinNT, false, 0, "", true, "Windows 2003 "},
      {6, 0, 0, P::WinNT, true, 0, "", true, "Windows Vista x64 "},
      {6, 0, 0, P::WinNT, true, 0, "", false, "Windows Vista x86 "},
      {6, 0, 0, P::WinNT, false, 0, "", true, "Windows 2008x64 "},
      {6, 1, 0, P::WinNT, false, 0, "", true, "Windows 2008 R2x64 "},
      {6, 1, 0, P::WinNT, false, 0x8000, "", true, "Windows 2011x64 "},
      {6, 2, 0, P::WinNT, false, 0x8000, "", true, "Windows 2012x64 "},
      {6, 3, 0, P::WinNT, false, 0, "", true, "Windows 2012 R2x64 "},
      {6, 1, 7601, P::WinNT, true, 0, "Service Pack 1", true, "Windows 7x64 Service Pack 1"},
      {6, 2, 0, P::WinNT, true, 0, "", false, "Windows 8x86 "},
      {6, 3, 0, P::WinNT, true, 0, "", true, "Windows 8.1x64 "},
      {10, 0, 19045, P::WinNT, true, 0, "", true, "Windows 10x64 "},
      {10, 0, 22000, P::WinNT, true, 0, "", true, "Windows 11x64 "},
      {10, 0, 14393, P::WinNT, false, 0, "", true, "Windows 2016x64 "},
      {10, 0, 17763, P::WinNT, false, 0, "", true, "Windows 2019x64 "},
      {10, 0, 22000, P::WinNT, false, 0, "", true, "Windows 2021x64 "},
      {6, 4, 0, P::WinNT, true, 0, "", true, "Unknown (6.4) "},
      {11, 0, 0, P::WinNT, true, 0, "", true, "Unknown (11.0) "},
      {1, 0, 0, P::Other, true, 0, "", true, "Windows Unknown "},
  };
  for (const Case& c : cases) {
    OsVersionInfo v;
    v.major = c.major;
    v.minor = c.minor;
    v.build = c.build;
    v.platform = c.platform;
    v.workstation = c.workstation;
    v.suite_mask = c.suite;
    v.service_pack = c.sp;
    v.x64 = c.x64;
    EXPECT_EQ(OsNameTable(v), c.expected) << c.expected;
  }
}

TEST(OsName, LinuxNameIsKept) {
  const std::string name = tolvex::host::OperatingSystemName();
  EXPECT_TRUE(name.ends_with(" x64"));
  // A second call must give the same text as the first.
  EXPECT_EQ(name, tolvex::host::OperatingSystemName());
}

}  // namespace
