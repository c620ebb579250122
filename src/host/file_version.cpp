#include "host/file_version.h"

#include "platform/paths.h"
#include "platform/version_section.h"

#include <QStringList>

namespace tolvex::host {

QString GetFileVersionString(const QString& path, int components) {
  QString result;
  try {
    if (!platform::FileExists(path.toStdString())) return result;
    const auto section = platform::ReadVersionSection(path.toStdString());
    if (!section || section->empty()) return result;
    // Several translations may be listed; the first one names the string table.
    const QString translations =
        QString::fromStdString(platform::VersionSectionValue(*section, "Translation").value_or(std::string()));
    const QString key = translations.split(u',').first().trimmed().toUpper();
    if (key.isEmpty()) return result;
    result = QString::fromStdString(
        platform::VersionSectionValue(*section, key.toStdString() + "\\FileVersion").value_or(std::string()));
  } catch (...) {
    return {};
  }
  if (!result.isEmpty() && components >= 1 && components <= 3)
    result = result.split(u'.').mid(0, components).join(u'.');
  return result;
}

QString GetTempFolder() { return QString::fromStdString(platform::TempFolder()); }

}  // namespace tolvex::host
