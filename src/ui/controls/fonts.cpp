#include "ui/controls/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QThreadPool>

#include <fontconfig/fontconfig.h>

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

void PrepareFontConfiguration() {
  // Fontconfig makes its configuration once per process and publishes it atomically, so
  // a font call on the GUI thread meanwhile waits for nothing (at worst it reads its own).
  QThreadPool::globalInstance()->start([] { FcInit(); });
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
