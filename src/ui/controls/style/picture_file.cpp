/*
 * Decodes a picture into a local QImage and moves it to the caller only on success. Paths that
 * start with ':' go to Qt; others are read into memory by platform::ReadInputFile with a byte
 * limit and decoded from there.
 */
#include "ui/controls/style/picture_file.h"

#include "platform/file_io.h"

namespace tolvex::style {

bool LoadPictureFile(const QString& path, const char* format, QImage* image, QString* why) {
  QImage decoded;
  if (path.startsWith(u':')) {
    if (!decoded.load(path, format)) {
      if (why) *why = QStringLiteral("not a picture");
      return false;
    }
  } else {
    platform::InputFileOptions options;
    options.max_bytes = platform::kMaxPictureFileBytes;
    const platform::InputFile file = platform::ReadInputFile(path.toStdString(), options);
    if (!file.ok()) {
      if (why) *why = QString::fromStdString(file.Why());
      return false;
    }
    if (!decoded.loadFromData(QByteArray::fromStdString(file.bytes), format)) {
      if (why) *why = QStringLiteral("not a picture");
      return false;
    }
  }
  *image = std::move(decoded);
  return true;
}

}  // namespace tolvex::style
