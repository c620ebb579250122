/*
 * The earlier value is kept as an optional, so a variable that was unset is removed again, not
 * left empty.
 */
#include "support/env_guard.h"

#include <cstdlib>

namespace tolvex::test {

EnvGuard::EnvGuard(const char* name, const std::string& value) : name_(name) {
  if (const char* old = std::getenv(name)) old_ = old;
  ::setenv(name, value.c_str(), 1);
}

EnvGuard::~EnvGuard() {
  if (old_)
    ::setenv(name_.c_str(), old_->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

}  // namespace tolvex::test
