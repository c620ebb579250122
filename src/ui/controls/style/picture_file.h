// Loading a picture from a file another user could have placed (the "Skins/" folder)
// or from the program's resources.
#pragma once

#include <QImage>
#include <QString>

namespace tolvex::style {

// Decodes the picture at `path` in `format` ("PNG", "BMP") into *image. A resource path
// (":/...") is read by Qt; a file only when it is a plain file of at most
// platform::kMaxPictureFileBytes, opened without blocking. False (and *image untouched)
// for anything else or a picture that does not decode; *why then says which.
bool LoadPictureFile(const QString& path, const char* format, QImage* image, QString* why = nullptr);

}  // namespace tolvex::style
