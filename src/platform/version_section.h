// File version information kept in an ELF section named ".rsrc.version": UTF-8 lines
//   Translation=040904B0[,04070000...]
//   040904B0\FileVersion=1.2.3.4
// (and the other standard strings under the same key).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvex::platform {

inline constexpr char kVersionSectionName[] = ".rsrc.version";

// The raw bytes of the section; nothing when the file is not a readable 64-bit ELF
// file or has no such section.
std::optional<std::string> ReadVersionSection(const std::string& path);

// Value of a line "<query>=<value>" in the section text, e.g. query
// "Translation" or "040904B0\FileVersion" (compared with A to Z folded to a to z);
// nothing when absent.
std::optional<std::string> VersionSectionValue(std::string_view section, std::string_view query);

}  // namespace tolvex::platform
