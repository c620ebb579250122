// Registry files are outside input: any bytes must parse to a hive or to an empty hive.
#include "platform/registry_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto hive = tolvex::platform::RegistryFile::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)hive.Value("SOFTWARE\\Norva Software GmbH", "GenerateDebugOutput");
  return 0;
}
