// Text rules of the program's own formats, which know only ASCII: case changes of the
// letters A to Z alone, and trimming of the characters with codes 32 and below.
#pragma once

#include <string>
#include <string_view>

namespace tolvex::platform {

// Only a to z change; every other character stays as it is.
std::string AsciiUpper(std::string_view text);
// Only A to Z change.
std::string AsciiLower(std::string_view text);
// Removes the characters with codes up to 32 from both ends.
std::string TrimControls(std::string_view text);

}  // namespace tolvex::platform
