// The link-map walk follows pointers in the crashed process's memory: r_debug, the
// link_map chain and its names. Input: maps text, auxv bytes, memory image (at 0x400000).
#include "fuzz/fake_process.h"
#include "platform/minidump/dso_debug.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolvex;
  static const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view maps_text = fuzz::TakePiece(input);
  const std::string auxv(fuzz::TakePiece(input));
  const std::vector<minidump::Mapping> maps = minidump::ParseMaps(maps_text);
  fuzz::FakeMemory memory(input);
  minidump::DumpFile file(sink);
  minidump::LocationDescriptor location{};
  (void)minidump::WriteDsoDebugStream(file, memory, maps, auxv, &location);
  (void)minidump::ReadRemoteString(memory, maps, fuzz::kImageBase, 300);
  (void)file.Finish();
  return 0;
}
