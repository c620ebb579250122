// The program's built-in pictures, kept in the Qt resource system: PNG pictures (the
// raw-data resources) and bitmaps. Names are matched ignoring the case of A to Z only.
#pragma once

#include <QImage>
#include <QString>

namespace tolvex::style {

// The resource path of the PNG picture of that name, or empty when there is none.
QString FindRawDataResource(const QString& name);
// The PNG picture of that name with the pixels decoded when the program was built (the
// same pixels and format as decoding the resource gives, without running a decoder);
// false and *image untouched when there is none.
bool LoadBuiltinPicture(const QString& name, QImage* image);
// The resource path of the bitmap of that name, or empty when there is none.
QString FindBitmapResource(const QString& name);

// The names as written in the resources (for listing them).
QStringList RawDataResourceNames();
QStringList BitmapResourceNames();

}  // namespace tolvex::style
