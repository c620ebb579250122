#include "host/file_version.h"

#include "platform/ascii_text.h"
#include "platform/paths.h"
#include "platform/space_trim.h"
#include "platform/version_section.h"

namespace tolvex::host {

std::string GetFileVersionString(const std::string& path, int components) {
  std::string result;
  try {
    if (!platform::FileExists(path)) return result;
    const auto section = platform::ReadVersionSection(path);
    if (!section || section->empty()) return result;
    // Several translations may be listed; the first one names the string table. Its name
    // is hexadecimal digits, so folding ASCII letters is enough.
    const std::string translations = platform::VersionSectionValue(*section, "Translation").value_or(std::string());
    const std::string key =
        platform::AsciiUpper(platform::TrimSpaces(std::string_view(translations).substr(0, translations.find(','))));
    if (key.empty()) return result;
    result = platform::VersionSectionValue(*section, key + "\\FileVersion").value_or(std::string());
  } catch (...) {
    return {};
  }
  if (!result.empty() && components >= 1 && components <= 3) {
    // The first `components` dot-separated parts.
    size_t end = 0;
    for (int part = 0; part < components && end != std::string::npos; ++part)
      end = result.find('.', part == 0 ? 0 : end + 1);
    if (end != std::string::npos) result.resize(end);
  }
  return result;
}

std::string GetTempFolder() { return platform::TempFolder(); }

}  // namespace tolvex::host
