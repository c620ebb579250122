// File version information and the user's temporary folder.
#pragma once

#include <string>

namespace tolvex::host {

// The file's "FileVersion" text from its version section, cut to the given number of
// dot-separated components when that number is 1, 2 or 3. Empty when the file does
// not exist or has no readable version string. Never raises.
std::string GetFileVersionString(const std::string& path, int components);

// The user's own temporary folder (platform::TempFolder), always ending in "/"; empty when
// the user has none.
std::string GetTempFolder();

}  // namespace tolvex::host
