// The maps parser and the look-ups over its mappings.
#include "platform/minidump/process_maps.h"

#include <gtest/gtest.h>

using namespace tolvex::minidump;

TEST(ProcessMaps, ParsesLinesAndFindsMappings) {
  // Six lines give four mappings: the garbage line and the range whose end lies below its start
  // are dropped without losing the lines after them. The last line has no newline and must still
  // count.
  const auto maps = ParseMaps(
      "7f0000002000-7f0000003000 rw-p 00002000 08:01 42   /opt/my lib/libx.so (deleted)\n"
      "garbage line\n"
      "7f0000000000-7f0000002000 r-xp 00000000 08:01 42 /opt/my lib/libx.so\n"
      "7ffd00000000-7ffd00021000 rw-p 00000000 00:00 0                          [stack]\n"
      "10-5 r--p 0 00:00 0\n"
      "7f0000004000-7f0000005000 ---p 00000000 00:00 0");
  ASSERT_EQ(maps.size(), 4u);
  EXPECT_EQ(maps[0].start, 0x7f0000000000u);  // sorted by address
  EXPECT_TRUE(maps[0].executable);
  EXPECT_EQ(maps[0].path, "/opt/my lib/libx.so");
  EXPECT_EQ(maps[1].path, "/opt/my lib/libx.so (deleted)");
  EXPECT_EQ(maps[1].offset, 0x2000u);
  EXPECT_EQ(maps[1].inode, 42u);
  EXPECT_EQ(maps[2].path, "");
  EXPECT_FALSE(maps[2].readable);
  EXPECT_EQ(maps[3].path, "[stack]");

  EXPECT_EQ(FindMapping(maps, 0x7f0000000000), &maps[0]);
  // The end address is exclusive: 0x7f0000001fff is the last byte of the first mapping, and
  // 0x7f0000002000 already belongs to the next.
  EXPECT_EQ(FindMapping(maps, 0x7f0000001fff), &maps[0]);
  EXPECT_EQ(FindMapping(maps, 0x7f0000002000), &maps[1]);
  EXPECT_EQ(FindMapping(maps, 0x7f0000003000), nullptr);  // the gap
  EXPECT_EQ(FindMapping(maps, 0x10), nullptr);

  // Ends exactly at 0x7f0000003000, the end of the second mapping, so touching the gap is still
  // fine.
  EXPECT_TRUE(IsReadableRange(maps, 0x7f0000001000, 0x2000));   // across two mappings
  EXPECT_FALSE(IsReadableRange(maps, 0x7f0000002800, 0x1000));  // into the gap
  EXPECT_FALSE(IsReadableRange(maps, 0x7f0000004000, 8));       // not readable
  // The sum wraps to 3, so a plain comparison of start and end would mislead.
  EXPECT_FALSE(IsReadableRange(maps, ~0ull - 4, 8));            // wraps around
}
