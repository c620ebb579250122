/*
 * Looks up built-in pictures by upper-cased name in two ways. Paths and name lists come from an
 * index of the Qt resource folders, built on the first request and only read afterwards. Decoded
 * pixels come from a compiled-in table that is searched directly, so loading a picture needs
 * neither the index nor the registered resources.
 */
#include "ui/controls/style/builtin_resources.h"

#include "ui/controls/style/ascii_case.h"
#include "ui/controls/style/embedded_pictures.h"

#include <QDir>
#include <QHash>

#include <mutex>

// Resources of a static library are registered by hand on first use.
static void RegisterStyleImages() { Q_INIT_RESOURCE(style_images); }

namespace tolvex::style {

namespace {

struct Kind {
  QHash<QString, QString> path_by_key;  // upper-cased name -> resource path
  QStringList names;
};

struct Index {
  Kind raw;     // ":/tolvex/images/<NAME>.png"
  Kind bitmap;  // ":/tolvex/bitmaps/<NAME>.bmp"
};

void Fill(Kind& kind, const QString& folder, const QString& suffix) {
  const QStringList files = QDir(folder).entryList({QStringLiteral("*") + suffix}, QDir::Files, QDir::Name);
  for (const QString& file : files) {
    // "Back.png" loses the four characters of its suffix and is listed as "Back", but stored under
    // the key "BACK".
    const QString name = file.left(file.size() - suffix.size());
    kind.names << name;
    // If two names differ only in case, the later one replaces the earlier path, while both stay
    // in names.
    kind.path_by_key.insert(PictureKey(name), folder + QLatin1Char('/') + file);
  }
}

const Index& Resources() {
  static Index index;
  static std::once_flag once;
  // Threads that arrive during the first fill wait for it, so none sees a half-built index.
  std::call_once(once, [] {
    // Registration must come first, or the folders would list as empty.
    RegisterStyleImages();
    Fill(index.raw, QStringLiteral(":/tolvex/images"), QStringLiteral(".png"));
    Fill(index.bitmap, QStringLiteral(":/tolvex/bitmaps"), QStringLiteral(".bmp"));
  });
  return index;
}

}  // namespace

// An unknown name yields the default value, an empty string.
QString FindRawDataResource(const QString& name) { return Resources().raw.path_by_key.value(PictureKey(name)); }

bool LoadBuiltinPicture(const QString& name, QImage* image) {
  if (image == nullptr) return false;
  const QString key = PictureKey(name);
  for (int i = 0; i < kEmbeddedPictureCount; ++i) {
    const TEmbeddedPicture& picture = kEmbeddedPictures[i];
    if (PictureKey(QString::fromUtf8(picture.name)) != key) continue;
    // The image reads the program's own copy of the pixels; a change to it copies them first.
    *image = QImage(reinterpret_cast<const uchar*>(picture.pixels), picture.width, picture.height,
                    picture.bytes_per_line, static_cast<QImage::Format>(picture.format));
    return true;
  }
  return false;
}

QString FindBitmapResource(const QString& name) { return Resources().bitmap.path_by_key.value(PictureKey(name)); }

QStringList RawDataResourceNames() { return Resources().raw.names; }

QStringList BitmapResourceNames() { return Resources().bitmap.names; }

}  // namespace tolvex::style
