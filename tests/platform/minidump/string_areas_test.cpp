// Where the argument and environment strings are, from a process's stat line, and the
// zeroing of those bytes in a copied block.
#include "platform/minidump/string_areas.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace tolvex::minidump {
namespace {

// A stat line with the given command name and arg_start, arg_end, env_start, env_end.
std::string StatLine(const std::string& comm, const std::string& tail) {
  std::string line = "4711 (" + comm + ") S";
  for (int field = 4; field < 48; ++field) line += " " + std::to_string(field);
  return line + " " + tail + "\n";
}

TEST(StringAreas, FieldsFortyEightToFiftyOneGiveTheTwoRanges) {
  const struct {
    const char* what;
    std::string stat;
    AddressRange args, env;
  } cases[] = {
      {"plain", StatLine("sample", "1000 1100 1100 1300 0"), {1000, 1100}, {1100, 1300}},
      {"name with blanks and parentheses", StatLine("a) (b c", "1000 1100 1100 1300 0"), {1000, 1100}, {1100, 1300}},
      {"hidden from a reader that may not trace", StatLine("sample", "0 0 0 0 0"), {}, {}},
      {"reversed pair", StatLine("sample", "1100 1000 1300 1100 0"), {}, {}},
      {"line cut short", StatLine("sample", "1000 1100"), {}, {}},
      {"not a number", StatLine("sample", "1000 1100 x 1300 0"), {}, {}},
      {"no command name", "4711 S 1 2 3", {}, {}},
      {"empty", "", {}, {}},
  };
  for (const auto& c : cases) {
    const StringAreas areas = ParseStringAreas(c.stat);
    EXPECT_EQ(areas.arguments.start, c.args.start) << c.what;
    EXPECT_EQ(areas.arguments.end, c.args.end) << c.what;
    EXPECT_EQ(areas.environment.start, c.env.start) << c.what;
    EXPECT_EQ(areas.environment.end, c.env.end) << c.what;
  }
}

// This process's own environment block holds the value of a variable it was started with.
TEST(StringAreas, OwnEnvironmentBlockHoldsTheStartingEnvironment) {
  const StringAreas areas = ReadStringAreas(::getpid());
  ASSERT_LT(areas.arguments.start, areas.arguments.end);
  ASSERT_LT(areas.environment.start, areas.environment.end);
  const char* path = std::getenv("PATH");
  ASSERT_NE(path, nullptr);
  const auto at = reinterpret_cast<uint64_t>(path);
  EXPECT_GE(at, areas.environment.start);
  EXPECT_LT(at, areas.environment.end);
}

TEST(StringAreas, ZeroRangesClearsOnlyTheOverlap) {
  std::vector<uint8_t> block(64, 0xAB);
  // The block holds addresses 100 to 163; the ranges reach in from both sides and into the middle.
  ZeroRanges({{90, 104}, {120, 124}, {160, 200}, {300, 400}, {}}, 100, block.data(), block.size());
  for (size_t i = 0; i < block.size(); ++i) {
    const uint64_t address = 100 + i;
    const bool cleared = address < 104 || (address >= 120 && address < 124) || address >= 160;
    EXPECT_EQ(block[i], cleared ? 0 : 0xAB) << address;
  }
}

}  // namespace
}  // namespace tolvex::minidump
