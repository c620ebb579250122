// The build-id note reader.
#include "platform/minidump/elf_modules.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <string>

using namespace tolvex::minidump;

namespace {
std::vector<uint8_t> Note(uint32_t type, const char* name, std::vector<uint8_t> desc) {
  Elf64_Nhdr h{static_cast<Elf64_Word>(std::strlen(name) + 1), static_cast<Elf64_Word>(desc.size()), type};
  std::vector<uint8_t> out(sizeof h);
  std::memcpy(out.data(), &h, sizeof h);
  const std::string owner(name);
  out.insert(out.end(), owner.begin(), owner.end());
  out.push_back(0);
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

  EXPECT_TRUE(FindBuildIdNote(build.data(), build.size() - 4).empty());  // cut short
  const auto other_owner = Note(NT_GNU_BUILD_ID, "XYZ", id);
  EXPECT_TRUE(FindBuildIdNote(other_owner.data(), other_owner.size()).empty());
  auto huge = build;
  const uint32_t big = 0xfffffff0u;
  std::memcpy(huge.data() + 4, &big, 4);  // descsz far past the end
  EXPECT_TRUE(FindBuildIdNote(huge.data(), huge.size()).empty());
}
