/*
 * Builds case-insensitive picture keys and uses them to find a file whose name differs from the
 * requested one only in ASCII case.
 */
#include "ui/controls/style/ascii_case.h"

#include "platform/paths.h"

#include <QDir>

namespace tolvex::style {

QString PictureKey(const QString& name) { return QString::fromStdString(AsciiUpper(name.toStdString())); }

QString ExistingFileIgnoringAsciiCase(const QString& path) {
  if (platform::FileExists(path.toStdString())) return path;
  const QString folder = QString::fromStdString(platform::FolderPart(path.toStdString()));
  const QString wanted = PictureKey(QString::fromStdString(platform::FileNamePart(path.toStdString())));
  // An empty folder must stop here, since QDir would take it as the current directory.
  if (folder.isEmpty() || wanted.isEmpty()) return QString();
  const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  for (const QString& file : files) {
    // Joined without a separator, so folder has to end with its own.
    if (PictureKey(file) == wanted && platform::FileExists((folder + file).toStdString())) return folder + file;
  }
  return QString();
}

}  // namespace tolvex::style
