// The running executable's path for the stand-in modules (plain C++, no toolkit).
#pragma once

#include <unistd.h>

#include <string>

namespace tolvex::modules {

// The full path of the executable the module is loaded into; empty when unknown.
inline std::string ExecutablePath() {
  char exe[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  return n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
}

}  // namespace tolvex::modules
