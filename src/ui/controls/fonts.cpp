#include "ui/controls/fonts.h"

#include <QFile>
#include <QFontDatabase>

namespace tolvex::controls {

bool InstallFontSubstitutions() {
  static const bool installed = [] {
    bool all_found = true;
    for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
      const QString path = QString::fromLatin1(kWineFontFolder) + QLatin1Char('/') + QLatin1String(file);
      if (!QFile::exists(path) || QFontDatabase::addApplicationFont(path) < 0) all_found = false;
    }
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("Open Sans"));
    if (!QFontDatabase::hasFamily(QStringLiteral("Open Sans"))) all_found = false;
    return all_found;
  }();
  return installed;
}

QFont FontFromHeight(const QString& family, int height, bool bold) {
  QFont font(family);
  font.setPixelSize(height < 0 ? -height : (height > 0 ? height : 13));
  font.setBold(bold);
  font.setStyleStrategy(QFont::NoSubpixelAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

QFont FontFromPoints(const QString& family, int points, bool bold) {
  return FontFromHeight(family, -((points * 96 + 36) / 72), bold);
}

}  // namespace tolvex::controls
