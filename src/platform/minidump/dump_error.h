// How the minidump layer reports a failure: an operation that cannot do its job raises
// DumpError, whose what() is the reason in plain English ("cannot read the mappings of
// process 42"), ready for a trace line. What may simply be absent is not a failure and
// never raises: a thread that ended meanwhile, a page that cannot be read (zeros), a
// /proc file that cannot be opened (no stream), a static program (no DSO list).
#pragma once

#include <stdexcept>
#include <string>

namespace tolvex::minidump {

class DumpError : public std::runtime_error {
 public:
  explicit DumpError(const std::string& reason) : std::runtime_error(reason) {}
};

}  // namespace tolvex::minidump
