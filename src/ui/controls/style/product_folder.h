// The product folder the skin pictures and "skin.ini" are read from: the folder of the
// running executable unless set otherwise (tests point it at a folder of their own).
#pragma once

#include <QString>

namespace tolvex::style {

// Ends in "/".
QString ProductFolder();
// An empty folder restores the executable's folder.
void SetProductFolder(const QString& folder);

}  // namespace tolvex::style
