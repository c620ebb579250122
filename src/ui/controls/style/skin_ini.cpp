/*
 * Opens skin.ini anew for each look-up, so nothing is cached here; an exception gives an empty
 * string, not the caller's default.
 */
#include "ui/controls/style/skin_ini.h"

#include "ui/controls/style/product_folder.h"

namespace tolvex::style {

QString GetSkinIniFileName() { return ProductFolder() + QStringLiteral("skin.ini"); }

QString ReadSkinIniString(const QString& ident, const QString& section, const QString& def) {
  try {
    const TSkinIni ini(GetSkinIniFileName());
    return ini.ReadString(section, ident, def);
  } catch (...) {
    return QString();
  }
}

}  // namespace tolvex::style
