// Registry files are outside input: any bytes must parse to a hive or to an empty hive.
#include "platform/registry_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto hive = tolvex::platform::RegistryFile::Parse(
      QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  (void)hive.Value(QStringLiteral("SOFTWARE\\Norva Software GmbH"), QStringLiteral("GenerateDebugOutput"));
  return 0;
}
