#include "ui/controls/style/ascii_case.h"

#include "platform/paths.h"

#include <QDir>

namespace tolvex::style {

QString ExistingFileIgnoringAsciiCase(const QString& path) {
  if (platform::FileExists(path)) return path;
  const QString folder = platform::FolderPart(path);
  const QString wanted = AsciiUpper(platform::FileNamePart(path));
  if (folder.isEmpty() || wanted.isEmpty()) return QString();
  const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  for (const QString& file : files) {
    if (AsciiUpper(file) == wanted && platform::FileExists(folder + file)) return folder + file;
  }
  return QString();
}

}  // namespace tolvex::style
