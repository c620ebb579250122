#include "ui/controls/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QThreadPool>

#include <fontconfig/fontconfig.h>

namespace tolvex::controls {

namespace {

// QFont's substitution table has no lock: it is written once, on the GUI thread, before
// any other thread looks a font up.
void SubstituteOpenSans() {
  static const bool substituted = [] {
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("Open Sans"));
    return true;
  }();
  (void)substituted;
}

// Registers Wine's Tahoma once per process. QFontDatabase's functions are thread-safe; the
// first caller registers, and a caller on another thread meanwhile waits for its result.
bool RegisterDesignFonts() {
  static const bool registered = [] {
    bool all_found = true;
    for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
      const QString path = QString::fromLatin1(kWineFontFolder) + QLatin1Char('/') + QLatin1String(file);
      if (!QFile::exists(path) || QFontDatabase::addApplicationFont(path) < 0) all_found = false;
    }
    if (!QFontDatabase::hasFamily(QStringLiteral("Open Sans"))) all_found = false;
    return all_found;
  }();
  return registered;
}

}  // namespace

bool InstallFontSubstitutions() {
  SubstituteOpenSans();
  return RegisterDesignFonts();
}

void PrepareFonts() {
  SubstituteOpenSans();
  // Fontconfig makes its configuration once per process and publishes it atomically; the
  // registration after it fills Qt's font database, which the GUI thread's first font
  // look-up would otherwise fill itself.
  QThreadPool::globalInstance()->start([] {
    FcInit();
    (void)RegisterDesignFonts();
  });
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
