#include "host/file_version.h"

#include "platform/paths.h"
#include "platform/version_section.h"

#include <QStringList>

namespace tolvex::host {

QString GetFileVersionString(const QString& path, int components) {
  QString result;
  try {
    if (!platform::FileExists(path)) return result;
    const auto section = platform::ReadVersionSection(path);
    if (!section || section->isEmpty()) return result;
    // Several translations may be listed; the first one names the string table.
    const QString translations =
        platform::VersionSectionValue(*section, QStringLiteral("Translation")).value_or(QString());
    const QString key = translations.split(u',').first().trimmed().toUpper();
    if (key.isEmpty()) return result;
    result = platform::VersionSectionValue(*section, key + QStringLiteral("\\FileVersion")).value_or(QString());
  } catch (...) {
    return {};
  }
  if (!result.isEmpty() && components >= 1 && components <= 3)
    result = result.split(u'.').mid(0, components).join(u'.');
  return result;
}

QString GetTempFolder() { return platform::TempFolder(); }

}  // namespace tolvex::host
