// The build-id note reader, and module identity when the crashed process's own copy of an
// ELF image is damaged: a made-up image in a made-up memory, with the intact file behind
// the mapping.
#include "platform/minidump/elf_modules.h"
#include "fuzz/fake_process.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace tolvex::minidump;

namespace {
// Lays out one note as ELF stores it: the header, the owner name with its ending zero, then the
// descriptor, both padded to 4 bytes. The header keeps the unpadded sizes: "GNU" with a 5-byte id
// gives namesz 4 and descsz 5, yet the note takes 12 + 4 + 8 = 24 bytes.
std::vector<uint8_t> Note(uint32_t type, const char* name, std::vector<uint8_t> desc) {
  Elf64_Nhdr h{static_cast<Elf64_Word>(std::strlen(name) + 1), static_cast<Elf64_Word>(desc.size()), type};
  std::vector<uint8_t> out(sizeof h);
  std::memcpy(out.data(), &h, sizeof h);
  const std::string owner(name);
  out.insert(out.end(), owner.begin(), owner.end());
  out.push_back(0);
  // Rounds the length up to a multiple of 4: 21 becomes 24, and 16 stays 16.
  out.resize((out.size() + 3) & ~size_t{3});
  out.insert(out.end(), desc.begin(), desc.end());
  out.resize((out.size() + 3) & ~size_t{3});
  return out;
}
}  // namespace

TEST(BuildIdNote, FindsTheGnuBuildIdAndSurvivesBadNotes) {
  const std::vector<uint8_t> id = {1, 2, 3, 4, 5};
  // Placed ahead of the build id, so the reader must step over a note of another type, using its
  // sizes, to reach the right one.
  auto notes = Note(NT_GNU_ABI_TAG, "GNU", {0, 0, 0, 0, 3, 0, 0, 0});
  const auto build = Note(NT_GNU_BUILD_ID, "GNU", id);
  notes.insert(notes.end(), build.begin(), build.end());
  EXPECT_EQ(FindBuildIdNote(notes.data(), notes.size()), id);

  // Leaves 20 of the 24 bytes, so only 4 of the 5 descriptor bytes are there; a shortened id must
  // not be returned.
  EXPECT_TRUE(FindBuildIdNote(build.data(), build.size() - 4).empty());  // cut short
  // Note types have meaning only together with their owner, so the same type number under another
  // name is no build id.
  const auto other_owner = Note(NT_GNU_BUILD_ID, "XYZ", id);
  EXPECT_TRUE(FindBuildIdNote(other_owner.data(), other_owner.size()).empty());
  auto huge = build;
  const uint32_t big = 0xfffffff0u;
  // Offset 4 is the n_descsz field. The descriptor starts at byte 16, and 16 + 0xfffffff0 is 0 in
  // 32-bit arithmetic, so an end worked out in 32 bits would seem to fit.
  std::memcpy(huge.data() + 4, &big, 4);  // descsz far past the end
  EXPECT_TRUE(FindBuildIdNote(huge.data(), huge.size()).empty());
}

namespace {

using tolvex::fuzz::FakeFile;
using tolvex::fuzz::FakeMemory;
using tolvex::fuzz::kImageBase;

// Serves as both file offset and virtual address, which works because the first load segment maps
// offset 0 at address 0.
constexpr uint64_t kNoteOffset = 0x200;
constexpr uint64_t kDataVaddr = 0x1800;

std::vector<uint8_t> BuildId() {
  std::vector<uint8_t> id;
  for (uint8_t i = 1; i <= 20; ++i) id.push_back(i);
  return id;
}

// An ELF image of 0x900 bytes: a read-only load segment holding the headers and a
// build-id note, and a writable one at 0x1800 (0x200 bytes in memory).
std::string Image() {
  // 0x900 is where the file bytes of the second segment end: offset 0x800 plus 0x100. The rest of
  // its 0x200 bytes exists only in memory.
  std::string image(0x900, '\0');
  Elf64_Ehdr eh{};
  std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
  eh.e_ident[EI_CLASS] = ELFCLASS64;
  eh.e_ident[EI_DATA] = ELFDATA2LSB;
  eh.e_ident[EI_VERSION] = EV_CURRENT;
  eh.e_type = ET_DYN;
  eh.e_machine = EM_X86_64;
  eh.e_phoff = sizeof eh;
  eh.e_ehsize = sizeof eh;
  eh.e_phentsize = sizeof(Elf64_Phdr);
  eh.e_phnum = 3;
  std::memcpy(image.data(), &eh, sizeof eh);
  // The note size of 36 is 12 bytes of header, 4 of "GNU" with its zero, and 20 of id; it must
  // change along with BuildId().
  const Elf64_Phdr phdrs[] = {
      {PT_LOAD, PF_R, 0, 0, 0, 0x800, 0x800, 0x1000},
      {PT_LOAD, PF_R | PF_W, 0x800, kDataVaddr, kDataVaddr, 0x100, 0x200, 0x1000},
      {PT_NOTE, PF_R, kNoteOffset, kNoteOffset, kNoteOffset, 36, 36, 4},
  };
  std::memcpy(image.data() + sizeof eh, phdrs, sizeof phdrs);
  const Elf64_Nhdr note{4, 20, NT_GNU_BUILD_ID};
  std::memcpy(image.data() + kNoteOffset, &note, sizeof note);
  std::memcpy(image.data() + kNoteOffset + sizeof note, "GNU", 4);
  const std::vector<uint8_t> id = BuildId();
  std::memcpy(image.data() + kNoteOffset + sizeof note + 4, id.data(), id.size());
  return image;
}

const char kMaps[] =
    "00400000-00401000 r--p 00000000 fd:01 1234 /product/exe\n"
    "00401000-00402000 rw-p 00001000 fd:01 1234 /product/exe\n";

TEST(ElfModules, IdentityComesFromTheMappedFileWhenTheCopyInMemoryIsDamaged) {
  const std::string intact = Image();
  std::string no_header = intact;
  // Clears 64 + 3 * 56 = 232 bytes, which ends before the note at 0x200. The id is still in
  // memory, but nothing there leads to it any more.
  std::memset(no_header.data(), 0, sizeof(Elf64_Ehdr) + 3 * sizeof(Elf64_Phdr));
  std::string no_note = intact;
  // The reverse damage: the program headers still point to the note, but all 36 bytes of it are
  // zero.
  std::memset(no_note.data() + kNoteOffset, 0, 36);
  struct Case {
    const char* name;
    std::string memory;
    // Whether the opener hands out the intact file or returns -1. It is false for the intact
    // image, so there the identity has to come from memory alone.
    bool file;
    bool listed;
  } const cases[] = {
      {"intact", intact, false, true},
      {"header overwritten", no_header, true, true},
      {"note overwritten", no_note, true, true},
      {"memory unreadable", std::string(), true, true},
      {"header overwritten, no file", no_header, false, false},
  };
  const std::vector<Mapping> maps = ParseMaps(kMaps);
  FakeFile file;
  file.Set(intact);
  for (const Case& c : cases) {
    FakeMemory memory(c.memory);
    const auto modules =
        FindElfModules(maps, memory, "/product/exe", [&](const Mapping&) { return c.file ? file.Open() : -1; });
    if (!c.listed) {
      // With neither a usable header nor a file, the module is left out rather than listed without
      // an identity.
      EXPECT_TRUE(modules.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(modules.size(), 1u) << c.name;
    EXPECT_EQ(modules[0].path, "/product/exe") << c.name;
    EXPECT_EQ(modules[0].base, kImageBase) << c.name;
    // The last segment ends at 0x1800 + 0x200 = 0x1a00, which rounds up to 0x2000. The data
    // segment below is widened to whole pages likewise, from 0x1800-0x1a00 to 0x1000-0x2000.
    EXPECT_EQ(modules[0].size, 0x2000u) << c.name;
    EXPECT_EQ(modules[0].identifier, BuildId()) << c.name;
    ASSERT_EQ(modules[0].data_segments.size(), 1u) << c.name;
    EXPECT_EQ(modules[0].data_segments[0].start, kImageBase + 0x1000) << c.name;
    EXPECT_EQ(modules[0].data_segments[0].end, kImageBase + 0x2000) << c.name;
  }
}

TEST(ElfModules, AFileThatIsNoLongerTheMappedOneIsNotUsed) {
  // The path in the maps names a file with another inode (replaced since it was mapped).
  Mapping mapping;
  mapping.start = kImageBase;
  mapping.end = kImageBase + 0x1000;
  mapping.inode = 1;
  mapping.device = "00:00";
  mapping.path = "/proc/self/exe";
  EXPECT_EQ(OpenMappedFile(0, mapping), -1);
  mapping.path = "/dev/zero";  // not a plain file
  EXPECT_EQ(OpenMappedFile(0, mapping), -1);
  // The same file (device and inode as the maps give them) is opened.
  struct stat st {};
  ASSERT_EQ(::stat("/proc/self/exe", &st), 0);
  char device[32];
  // Two hex digits at least for each number, the form of the device column in a maps line, such as
  // fd:01.
  std::snprintf(device, sizeof device, "%02x:%02x", major(st.st_dev), minor(st.st_dev));
  mapping.path = "/proc/self/exe";
  mapping.inode = st.st_ino;
  mapping.device = device;
  const int fd = OpenMappedFile(0, mapping);
  EXPECT_GE(fd, 0);
  if (fd >= 0) ::close(fd);
}

}  // namespace

// What an earlier look read is taken over only while the mappings it came from are as
// they were and none is writable; else the image is read again.
TEST(ElfModules, EarlierFactsAreReusedOnlyForUnchangedReadOnlyMappings) {
  // The two images differ only in the first id byte, so the identifier found by the second look
  // shows whether it came from the cache or from a fresh read.
  const std::string before = Image();
  std::string after = before;  // the note now holds another build id
  after[kNoteOffset + sizeof(Elf64_Nhdr) + 4] = 0x55;
  std::vector<uint8_t> after_id = BuildId();
  after_id[0] = 0x55;
  const char kMapsMoved[] =
      "00400000-00401000 r--p 00000000 fd:01 1234 /product/exe\n"
      "00401000-00402000 rw-p 00001000 fd:01 1234 /product/exe\n"
      "00402000-00403000 r--p 00000000 fd:01 99 /other\n";
  const char kMapsRemapped[] =
      "00400000-00401000 r--p 00000000 fd:01 1235 /product/exe\n"
      "00401000-00402000 rw-p 00001000 fd:01 1235 /product/exe\n";
  // Writable memory can change while its maps line stays the same, so equal lines prove nothing
  // here and the image must be read again.
  const char kMapsWritable[] =
      "00400000-00401000 rw-p 00000000 fd:01 1234 /product/exe\n"
      "00401000-00402000 rw-p 00001000 fd:01 1234 /product/exe\n";
  struct Case {
    const char* name;
    const char* first_maps;
    const char* second_maps;
    bool reused;
  } const cases[] = {
      {"unchanged", kMaps, kMaps, true},
      {"another mapping came", kMaps, kMapsMoved, true},
      {"another file mapped in its place", kMaps, kMapsRemapped, false},
      {"headers in writable memory", kMapsWritable, kMapsWritable, false},
  };
  for (const Case& c : cases) {
    // A new cache for each case, so no facts carry over from the one before. The first look only
    // fills it, and both openers return -1 to keep the file out of the result.
    ElfImageCache cache;
    FakeMemory first(before);
    FindElfModules(
        ParseMaps(c.first_maps), first, "/product/exe", [](const Mapping&) { return -1; }, &cache);
    FakeMemory second(after);
    const auto modules = FindElfModules(
        ParseMaps(c.second_maps), second, "/product/exe", [](const Mapping&) { return -1; }, &cache);
    ASSERT_FALSE(modules.empty()) << c.name;
    EXPECT_EQ(modules[0].identifier, c.reused ? BuildId() : after_id) << c.name;
    EXPECT_EQ(modules[0].size, 0x2000u) << c.name;
  }
}
