// The ELF reader of module build ids and program headers reads the crashed process's
// memory and its mapped files: both are hostile. Input: maps text, memory image (at
// 0x400000), and the rest as the mapped file on disk.
#include "fuzz/fake_process.h"
#include "platform/minidump/elf_modules.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolvex;
  static fuzz::FakeFile file;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view maps_text = fuzz::TakePiece(input);
  const std::string_view image = fuzz::TakePiece(input);
  file.Set(input);
  const std::vector<minidump::Mapping> maps = minidump::ParseMaps(maps_text);
  fuzz::FakeMemory memory(image);
  const auto modules =
      minidump::FindElfModules(maps, memory, "/fuzz/exe", [](const minidump::Mapping&) { return file.Open(); });
  for (const auto& module : modules) {
    if (module.identifier.size() > (64u << 10)) __builtin_trap();
    for (const auto& range : module.data_segments)
      if (range.end < range.start) __builtin_trap();
  }
  (void)minidump::FindBuildIdNote(data, size);
  return 0;
}
