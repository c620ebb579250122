// The version-section reader parses the ELF section table of a file named on the
// command line (the crashed executable): any bytes, read through a real descriptor.
#include "platform/version_section.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolvex::platform;
  static const int fd = ::memfd_create("fuzz_version_section", MFD_CLOEXEC);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || ::ftruncate(fd, 0) != 0) return 0;
  if (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  const auto section = ReadVersionSection(path);
  if (section) {
    const auto key = VersionSectionValue(*section, "Translation");
    if (key) (void)VersionSectionValue(*section, key->substr(0, key->find(',')) + "\\FileVersion");
  }
  (void)VersionSectionValue(std::string_view(reinterpret_cast<const char*>(data), size), "Translation");
  return 0;
}
