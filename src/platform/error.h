// The exception the program raises inside a step. It keeps the call stack of the
// place where it was raised, so the trace can show where a step failed.
#pragma once

#include <QString>

#include <stdexcept>
#include <vector>

namespace tolvex {

class Error : public std::runtime_error {
 public:
  explicit Error(const QString& message, const char* class_name = "Error");
  const char* ClassName() const { return class_name_; }
  // One frame per line, innermost first; empty when no frames could be taken.
  QString CallStack() const;

 private:
  const char* class_name_;
  std::vector<void*> frames_;
};

}  // namespace tolvex
