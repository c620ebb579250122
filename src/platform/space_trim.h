// White space at the ends of UTF-8 text, counted as Unicode counts it: the ASCII blanks
// and controls 9 to 13, and the other space, line and paragraph separators (U+0085,
// U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000). The
// program's text files (INI, ".reg", the version section) are trimmed by this rule.
#pragma once

#include <cstddef>
#include <string_view>

namespace tolvex::platform {

// The length in bytes of the white-space character that `text` starts with; 0 when none.
size_t LeadingSpaceLength(std::string_view text);
// The text without white space at either end.
std::string_view TrimSpaces(std::string_view text);

}  // namespace tolvex::platform
