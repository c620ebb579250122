// Writes the built-in pictures into <style folder>/images and lists them in
// <style folder>/style_images.qrc. The written files are what ships; run this again
// after changing a picture and commit the results.
#include "pictures.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTextStream>

#include <cstdio>

// Returns 2 for a wrong command line and 1 when something cannot be written. The first failure
// stops the run, and the resource list is opened only after the last picture is saved, so a failed
// picture leaves the previous list as it was.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_builtin_images <style folder>\n");
    return 2;
  }
  const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  // Also succeeds when the folder already exists, so repeated runs work.
  if (!QDir().mkpath(folder + QStringLiteral("/images"))) {
    std::fprintf(stderr, "cannot create %s/images\n", qPrintable(folder));
    return 1;
  }
  // Collected separately because the two kinds go under different resource prefixes.
  QString png_entries;
  QString bmp_entries;
  for (const auto& picture : draw_builtin_images::DrawAllPictures()) {
    const QString file = picture.name + (picture.bitmap ? QStringLiteral(".bmp") : QStringLiteral(".png"));
    QImageWriter writer(folder + QStringLiteral("/images/") + file, picture.bitmap ? "bmp" : "png");
    if (!writer.write(picture.image)) {
      std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file), qPrintable(writer.errorString()));
      return 1;
    }
    (picture.bitmap ? bmp_entries : png_entries) +=
        QStringLiteral("    <file alias=\"%1\">images/%1</file>\n").arg(file);
  }
  QFile qrc(folder + QStringLiteral("/style_images.qrc"));
  if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "cannot write style_images.qrc\n");
    return 1;
  }
  // Declared after the file, so it is destroyed first and flushes its buffer while the file is
  // still open.
  QTextStream out(&qrc);
  out << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n"
      << "  <qresource prefix=\"/tolvex/images\">\n"
      << png_entries << "  </qresource>\n"
      << "  <qresource prefix=\"/tolvex/bitmaps\">\n"
      << bmp_entries << "  </qresource>\n"
      << "</RCC>\n";
  return 0;
}
