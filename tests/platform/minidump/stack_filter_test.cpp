// The stack filter: only words that point into code or stacks survive.
#include "platform/minidump/stack_filter.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tolvex::minidump;

TEST(StackFilter, KeepsOnlyWordsThatPointIntoCodeOrStacks) {
  // Unsorted and overlapping on purpose.
  const StackFilter filter({{0x7000, 0x8000}, {0x1000, 0x2000}, {0x1800, 0x3000}});
  struct Case {
    uint64_t word;
    bool kept;
  } cases[] = {{0x1000, true},  {0x2fff, true}, {0x3000, false}, {0xfff, false}, {0x7abc, true},
               {0x8000, false}, {0, false},     {~0ull, false},  {0x5000, false}};
  for (const Case& c : cases) EXPECT_EQ(filter.Keeps(c.word), c.kept) << std::hex << c.word;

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
  EXPECT_EQ(bytes[sizeof words] | bytes[sizeof words + 1] | bytes[sizeof words + 2], 0);
}
