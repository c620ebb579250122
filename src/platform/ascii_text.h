// Text rules of the program's own formats, which know only ASCII: case changes of the
// letters A to Z alone, and trimming of the characters with codes 32 and below.
#pragma once

#include <QString>
#include <QStringView>

namespace tolvex::platform {

// Only a to z change; every other character stays as it is.
QString AsciiUpper(const QString& text);
// Only A to Z change.
QString AsciiLower(const QString& text);
// Removes the characters with codes up to 32 from both ends.
QString TrimControls(QStringView text);

}  // namespace tolvex::platform
