// The pure parts of the writer: the stack filter, the maps parser, the build-id note
// reader and the UTF-16 names.
#include "platform/minidump/dump_file.h"
#include "platform/minidump/elf_modules.h"
#include "platform/minidump/process_maps.h"
#include "platform/minidump/stack_filter.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <string>

using namespace tolvex::minidump;

// Feeds hand-made addresses, maps text, note bytes and strings to the dump writer's helpers, with
// no live process involved. Each test mixes good input with boundary or damaged input, which must
// give a plain result: a zeroed word, a skipped line, an empty id or a replacement character. The
// tests share no state.
TEST(StackFilter, KeepsOnlyWordsThatPointIntoCodeOrStacks) {
  // Unsorted and overlapping on purpose.
  const StackFilter filter({{0x7000, 0x8000}, {0x1000, 0x2000}, {0x1800, 0x3000}});
  // Range ends are exclusive: 0x2fff is kept, while 0x3000 and 0x8000 are not.
  struct Case {
    uint64_t word;
    bool kept;
  } cases[] = {{0x1000, true},  {0x2fff, true}, {0x3000, false}, {0xfff, false}, {0x7abc, true},
               {0x8000, false}, {0, false},     {~0ull, false},  {0x5000, false}};
  for (const Case& c : cases) EXPECT_EQ(filter.Keeps(c.word), c.kept) << std::hex << c.word;

  // 0x2000 ends one range but lies inside 0x1800-0x3000, so it stays; 0x4234 falls between ranges
  // and is zeroed.
  uint64_t words[4] = {0x4234, 0x7008, 0xdeadbeef, 0x2000};
  uint8_t bytes[sizeof words + 3];
  std::memcpy(bytes, words, sizeof words);
  std::memset(bytes + sizeof words, 0xff, 3);  // a tail shorter than a word
  filter.Apply(bytes, sizeof bytes);
  uint64_t out[4];
  std::memcpy(out, bytes, sizeof out);
  EXPECT_EQ(out[0], 0u);
  EXPECT_EQ(out[1], 0x7008u);
  EXPECT_EQ(out[2], 0u);
  EXPECT_EQ(out[3], 0x2000u);
  // The OR is 0 only if all three tail bytes were cleared.
  EXPECT_EQ(bytes[sizeof words] | bytes[sizeof words + 1] | bytes[sizeof words + 2], 0);
}

TEST(ProcessMaps, ParsesLinesAndFindsMappings) {
  const auto maps = ParseMaps(
      "7f0000002000-7f0000003000 rw-p 00002000 08:01 42   /opt/my lib/libx.so (deleted)\n"
      "garbage line\n"
      "7f0000000000-7f0000002000 r-xp 00000000 08:01 42 /opt/my lib/libx.so\n"
      "7ffd00000000-7ffd00021000 rw-p 00000000 00:00 0                          [stack]\n"
      "10-5 r--p 0 00:00 0\n"
      "7f0000004000-7f0000005000 ---p 00000000 00:00 0");
  // Six lines give four mappings: the garbage line and the reversed range 10-5 are dropped, while
  // the last line counts without a newline or path.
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

  // The result points into maps, so the vector must outlive it.
  EXPECT_EQ(FindMapping(maps, 0x7f0000000000), &maps[0]);
  EXPECT_EQ(FindMapping(maps, 0x7f0000001fff), &maps[0]);
  EXPECT_EQ(FindMapping(maps, 0x7f0000002000), &maps[1]);
  EXPECT_EQ(FindMapping(maps, 0x7f0000003000), nullptr);  // the gap
  EXPECT_EQ(FindMapping(maps, 0x10), nullptr);

  // 0x1000 + 0x2000 ends exactly at 0x3000, the end of the second mapping, which is still inside.
  EXPECT_TRUE(IsReadableRange(maps, 0x7f0000001000, 0x2000));   // across two mappings
  EXPECT_FALSE(IsReadableRange(maps, 0x7f0000002800, 0x1000));  // into the gap
  EXPECT_FALSE(IsReadableRange(maps, 0x7f0000004000, 8));       // not readable
  // The start is 5 below 2^64, so adding 8 wraps to 3.
  EXPECT_FALSE(IsReadableRange(maps, ~0ull - 4, 8));            // wraps around
}

namespace {
std::vector<uint8_t> Note(uint32_t type, const char* name, std::vector<uint8_t> desc) {
  // The name size counts the closing zero, but neither size counts padding.
  Elf64_Nhdr h{static_cast<Elf64_Word>(std::strlen(name) + 1), static_cast<Elf64_Word>(desc.size()), type};
  std::vector<uint8_t> out(sizeof h);
  std::memcpy(out.data(), &h, sizeof h);
  const std::string owner(name);
  out.insert(out.end(), owner.begin(), owner.end());
  out.push_back(0);
  // Rounds up to a multiple of 4: 16 stays 16, and 21 becomes 24.
  out.resize((out.size() + 3) & ~size_t{3});
  out.insert(out.end(), desc.begin(), desc.end());
  out.resize((out.size() + 3) & ~size_t{3});
  return out;
}
}  // namespace

TEST(BuildIdNote, FindsTheGnuBuildIdAndSurvivesBadNotes) {
  const std::vector<uint8_t> id = {1, 2, 3, 4, 5};
  auto notes = Note(NT_GNU_ABI_TAG, "GNU", {0, 0, 0, 0, 3, 0, 0, 0});
  const auto build = Note(NT_GNU_BUILD_ID, "GNU", id);
  notes.insert(notes.end(), build.begin(), build.end());
  EXPECT_EQ(FindBuildIdNote(notes.data(), notes.size()), id);

  // The note has 24 bytes and its id fills 16 to 20, so cutting 4 loses the last id byte, not just
  // padding.
  EXPECT_TRUE(FindBuildIdNote(build.data(), build.size() - 4).empty());  // cut short
  const auto other_owner = Note(NT_GNU_BUILD_ID, "XYZ", id);
  EXPECT_TRUE(FindBuildIdNote(other_owner.data(), other_owner.size()).empty());
  auto huge = build;
  const uint32_t big = 0xfffffff0u;
  // Offset 4 is descsz. Added to the data offset 16 in 32 bits it would wrap to 0 and seem to fit.
  std::memcpy(huge.data() + 4, &big, 4);  // descsz far past the end
  EXPECT_TRUE(FindBuildIdNote(huge.data(), huge.size()).empty());
}

TEST(DumpStrings, Utf8BecomesUtf16) {
  EXPECT_EQ(Utf8ToUtf16("/lib/x.so"), u"/lib/x.so");
  // Two-, three- and four-byte sequences; the last becomes a surrogate pair.
  EXPECT_EQ(Utf8ToUtf16("/tmp/\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80"), u"/tmp/\u00e4\u20ac\U0001F600");
  // The literal is split because "b" would otherwise be read as another hex digit of \xff. The
  // cut-short sequence yields one U+FFFD per byte.
  EXPECT_EQ(Utf8ToUtf16("a\xff"
                        "b\xe2\x82"),
            u"a\uFFFDb\uFFFD\uFFFD");  // bad and cut-short sequences
}
