// The skin file and the colour texts a skin may carry: any bytes as "skin.ini" (with
// its picture files named by the same bytes) must give a skin object, never a crash.
#include "ui/controls/style/image_type.h"
#include "ui/controls/style/skin.h"
#include "ui/controls/style/theme.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  static QTemporaryDir dir;
  static const bool made = QDir().mkpath(dir.filePath(QStringLiteral("Skins")));
  if (!dir.isValid() || !made) return 0;
  const QString folder = dir.path() + QLatin1Char('/');
  for (const char* name : {"skin.ini", "Skins/logo.png", "Skins/LOGOKDM.png"}) {
    QFile file(folder + QString::fromLatin1(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(bytes);
  }
  tolvex::style::TSkin skin(folder, QStringLiteral("Fuzz"));
  QImage image;
  skin.AssignImage(&image, tolvex::style::TSkinImageType::sitLogoKDM);
  tolvex::style::GetImageType(folder + QStringLiteral("skin.ini"));
  tolvex::style::ParseStyleColor(QString::fromUtf8(bytes), 0);
  return 0;
}
