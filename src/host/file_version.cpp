#include "host/file_version.h"

#include "platform/paths.h"
#include "platform/version_section.h"

#include <algorithm>

namespace tolvex::host {

namespace {

// The text without leading and trailing white space.
std::string Trimmed(const std::string& text) {
  const char* const blanks = " \t\n\v\f\r";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::string GetFileVersionString(const std::string& path, int components) {
  std::string result;
  try {
    if (!platform::FileExists(QString::fromStdString(path))) return result;
    const auto section = platform::ReadVersionSection(QString::fromStdString(path));
    if (!section || section->isEmpty()) return result;
    // Several translations may be listed; the first one names the string table. Its name
    // is hexadecimal digits, so folding ASCII letters is enough.
    const std::string translations =
        platform::VersionSectionValue(*section, QStringLiteral("Translation")).value_or(QString()).toStdString();
    std::string key = Trimmed(translations.substr(0, translations.find(',')));
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    if (key.empty()) return result;
    result = platform::VersionSectionValue(*section, QString::fromStdString(key + "\\FileVersion"))
                 .value_or(QString())
                 .toStdString();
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

std::string GetTempFolder() { return platform::TempFolder().toStdString(); }

}  // namespace tolvex::host
