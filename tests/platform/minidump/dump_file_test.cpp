// The UTF-16 names written into the dump, and bytes changed after they were appended.
#include "platform/minidump/dump_file.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <string>

using namespace tolvex::minidump;

TEST(DumpStrings, Utf8BecomesUtf16) {
  EXPECT_EQ(Utf8ToUtf16("/lib/x.so"), u"/lib/x.so");
  EXPECT_EQ(Utf8ToUtf16("/tmp/\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80"), u"/tmp/\u00e4\u20ac\U0001F600");
  EXPECT_EQ(Utf8ToUtf16("a\xff"
                        "b\xe2\x82"),
            u"a\uFFFDb\uFFFD\uFFFD");  // bad and cut-short sequences
}

// A range changed after it was appended ends up in the file whether it was still in the
// buffer, already written out, or half and half.
TEST(DumpFileWrites, ChangedRangesReachTheFileWhereverTheyWere) {
  constexpr size_t kSmallBuffer = 256 * 1024;  // the size written out at a time without a hold
  struct Case {
    const char* name;
    size_t hold;
    size_t appended;
    uint32_t at;
  } const cases[] = {
      {"held in memory", 4 << 20, 3 << 20, 2 << 20},
      {"written out already", 0, 3 << 20, 4096},
      {"across the written end", 0, kSmallBuffer + 4096, kSmallBuffer - 8},
      {"the first bytes", 0, 100, 0},
  };
  for (const Case& c : cases) {
    const int fd = ::memfd_create("dump_file_test", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    DumpFile file(fd);
    if (c.hold) file.HoldUpTo(c.hold);
    const std::string zeros(c.appended, '\0');
    file.Append(zeros.data(), zeros.size(), 1);
    file.WriteAt(c.at, "0123456789abcdef", 16);
    ASSERT_EQ(file.Finish(), 0) << c.name;
    std::string back(c.appended, 'x');
    ASSERT_EQ(::pread(fd, back.data(), back.size(), 0), static_cast<ssize_t>(back.size())) << c.name;
    ::close(fd);
    EXPECT_EQ(back.substr(c.at, 16), "0123456789abcdef") << c.name;
    EXPECT_EQ(back.find_first_not_of('\0', c.at + 16), std::string::npos) << c.name;
    EXPECT_EQ(back.find_first_not_of('\0'), c.at) << c.name;
  }
}
