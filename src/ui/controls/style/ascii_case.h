// Picture names compare ignoring the case of the letters A to Z only (not of other
// letters), for built-in pictures and for files in the "Skins/" folder alike.
#pragma once

#include "platform/ascii_text.h"

#include <QString>

namespace tolvex::style {

// The letters a to z raised; every other character stays as it is.
using platform::AsciiUpper;
// The name a picture is looked up by: its text so raised.
QString PictureKey(const QString& name);

// `path` when that file exists; otherwise the first file (by name) in the same folder
// whose name equals the path's file name ignoring the case of A to Z; else empty.
QString ExistingFileIgnoringAsciiCase(const QString& path);

}  // namespace tolvex::style
