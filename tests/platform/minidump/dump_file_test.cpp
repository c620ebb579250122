// The UTF-16 names written into the dump.
#include "platform/minidump/dump_file.h"

#include <gtest/gtest.h>

using namespace tolvex::minidump;

TEST(DumpStrings, Utf8BecomesUtf16) {
  EXPECT_EQ(Utf8ToUtf16("/lib/x.so"), u"/lib/x.so");
  EXPECT_EQ(Utf8ToUtf16("/tmp/\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80"), u"/tmp/\u00e4\u20ac\U0001F600");
  EXPECT_EQ(Utf8ToUtf16("a\xff"
                        "b\xe2\x82"),
            u"a\uFFFDb\uFFFD\uFFFD");  // bad and cut-short sequences
}
