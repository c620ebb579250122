// The version-section reader parses the ELF section table of a file named on the
// command line (the crashed executable): any bytes, read through a real descriptor.
#include "platform/version_section.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolvex::platform;
  static const int fd = ::memfd_create("fuzz_version_section", MFD_CLOEXEC);
  static const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
  if (fd < 0 || ::ftruncate(fd, 0) != 0) return 0;
  if (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  const auto section = ReadVersionSection(path);
  if (section) {
    const auto key = VersionSectionValue(*section, QStringLiteral("Translation"));
    if (key) (void)VersionSectionValue(*section, key->section(u',', 0, 0) + QStringLiteral("\\FileVersion"));
  }
  (void)VersionSectionValue(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                            QStringLiteral("Translation"));
  return 0;
}
