// Command lines of any bytes: the arguments are split on NUL like argv, the first one
// names the parameter to look up, and every result must be a suffix of its argument.
#include "app/command_line.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(data[i]);
  }
  std::vector<const char*> argv;
  argv.push_back("Tolvex");
  for (size_t i = 1; i < parts.size(); ++i) argv.push_back(parts[i].c_str());
  argv.push_back(nullptr);
  tolvex::app::SetCommandLineArguments(static_cast<int>(argv.size() - 1), argv.data());

  const std::string& name = parts[0];
  const std::string value = tolvex::app::GetParamValue(name);
  if (!value.empty()) {
    bool found = false;
    for (size_t i = 1; i < parts.size() && !found; ++i) found = parts[i].ends_with(value);
    if (!found) std::abort();
  }
  tolvex::app::ReadInt32Param(value);
  tolvex::app::ReadInt64Param(value);
  tolvex::app::ReadInt64Param(name);
  return 0;
}
