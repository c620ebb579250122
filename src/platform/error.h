// The exception the program raises inside a step. It keeps the call stack of the
// place where it was raised, so the trace can show where a step failed.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace tolvex {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, const char* class_name = "Error");
  const char* ClassName() const { return class_name_; }
  // One frame per line, innermost first; empty when no frames could be taken.
  std::string CallStack() const;

 private:
  const char* class_name_;
  std::vector<void*> frames_;
};

}  // namespace tolvex
