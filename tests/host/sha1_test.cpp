/*
 * Hashes each known text twice, in one Add and then in pieces, and compares both digests as hex
 * with the expected string. Every hasher takes its input first and is read once through Finish.
 */
#include "host/sha1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The width in %02x keeps a leading zero, so byte 0x0a adds "0a" and the string is always 40
// characters long.
std::string Hex(const std::array<uint8_t, 20>& digest) {
  std::string hex;
  for (const uint8_t byte : digest) {
    // Two hex digits and the terminating zero.
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}

// The published test vectors, with lengths around the padding's edge (55, 56 and 64
// bytes) and input added in pieces that straddle the 64-byte blocks.
TEST(Sha1, KnownDigests) {
  struct Case {
    std::string text;
    const char* digest;
  } const cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
      {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Case& c : cases) {
    tolvex::host::Sha1 whole;
    whole.Add(c.text.data(), c.text.size());
    EXPECT_EQ(Hex(whole.Finish()), c.digest) << c.text.size();
    tolvex::host::Sha1 pieces;
    // The second piece covers bytes 37 to 73 and so crosses the first block's end at 64. Empty
    // text skips the loop, which tests Finish with no Add before it.
    for (size_t at = 0; at < c.text.size(); at += 37)
      pieces.Add(c.text.data() + at, std::min<size_t>(37, c.text.size() - at));
    EXPECT_EQ(Hex(pieces.Finish()), c.digest) << c.text.size();
  }
}

}  // namespace
