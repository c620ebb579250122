// The program's command line: name=value arguments read by name, and the number
// readers the entry applies to their values.
#pragma once

#include "platform/ascii_text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tolvex::app {

// Remembers the program's arguments (argv[1] onwards; argv[0], the program's own path,
// is never searched). Each argv element is one argument; counting stops at the first
// empty one. The bytes are kept as they are (UTF-8 text, paths as the system spells them).
void SetCommandLineArguments(int argc, const char* const* argv);

// The value of the named parameter among the remembered arguments, empty if absent.
std::string GetParamValue(const std::string& name);
// The same over the given arguments: the first argument whose text before its first
// "=" equals name (both trimmed of codes up to 32 and compared with ASCII letters
// upper-cased) gives everything after that "=", unchanged. Arguments without "=" never
// match.
std::string GetParamValue(const std::vector<std::string>& arguments, const std::string& name);

// Integer parameters: leading blanks, an optional sign, decimal digits or hexadecimal
// ones after "$" or "0x"; anything else, nothing, or a value out of range gives the
// default 0. Hexadecimal values may fill all bits (they wrap). Never raises.
int32_t ReadInt32Param(const std::string& text);
int64_t ReadInt64Param(const std::string& text);

// The command line's names and actions change case in the ASCII letters only.
using platform::AsciiLower;
using platform::AsciiUpper;

}  // namespace tolvex::app
