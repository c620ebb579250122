// "skin.ini" beside the program: its reader and the single-value look-up.
#pragma once

#include "lang/safe_ini.h"

#include <QString>

namespace tolvex::style {

// The skin file is read by the same INI reader as the language files.
class TSkinIni : public lang::TSafeIni {
 public:
  using lang::TSafeIni::TSafeIni;
};

// The product folder + "skin.ini".
QString GetSkinIniFileName();

// One value of "skin.ini": opens the file, reads, closes it. Empty on any failure.
QString ReadSkinIniString(const QString& ident, const QString& section, const QString& def);

}  // namespace tolvex::style
