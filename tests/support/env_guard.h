// Sets an environment variable for the life of the object and restores it afterwards.
#pragma once

#include <optional>
#include <string>

namespace tolvex::test {

class EnvGuard {
 public:
  EnvGuard(const char* name, const std::string& value);
  ~EnvGuard();
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace tolvex::test
