// Decodes the built-in PNG pictures when the program is built and writes their pixels as
// a C++ source, so the program draws them without decoding anything at run time (Qt's
// decoder first looks through every image-format plugin installed, which costs more
// than the pictures themselves):
//   embed_pictures <output.cpp> <picture.png>...
// The pixels are Qt's own decoding of each file, so the pictures stay what the files hold.
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cstdio>

namespace {

// One picture's bytes as a string literal of octal escapes, one image line per line.
QByteArray PixelLiteral(const QImage& image) {
  QByteArray out;
  for (int y = 0; y < image.height(); ++y) {
    out += "    \"";
    const uchar* line = image.constScanLine(y);
    for (qsizetype x = 0; x < image.bytesPerLine(); ++x) out += '\\' + QByteArray::number(line[x], 8);
    out += "\"\n";
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: embed_pictures <output.cpp> <picture.png>...\n");
    return 2;
  }
  QByteArray data;
  QByteArray table;
  for (int i = 2; i < argc; ++i) {
    const QString path = QString::fromLocal8Bit(argv[i]);
    const QImage image(path, "PNG");
    if (image.isNull()) {
      std::fprintf(stderr, "embed_pictures: cannot decode %s\n", argv[i]);
      return 1;
    }
    const QByteArray name = QFileInfo(path).completeBaseName().toLatin1();
    const QByteArray symbol = "kPixels" + QByteArray::number(i - 2);
    data += "alignas(4) constexpr char " + symbol + "[] =\n" + PixelLiteral(image) + "    ;\n";
    table += "    {\"" + name + "\", " + QByteArray::number(image.width()) + ", " + QByteArray::number(image.height()) +
             ", " + QByteArray::number(image.bytesPerLine()) + ", " + QByteArray::number(image.format()) + ", " +
             symbol + "},\n";
  }
  QFile out(QString::fromLocal8Bit(argv[1]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "embed_pictures: cannot write %s\n", argv[1]);
    return 1;
  }
  out.write(
      "// Written by embed_pictures from the built-in PNG pictures; do not edit.\n"
      "#include \"ui/controls/style/embedded_pictures.h\"\n\n"
      "namespace tolvex::style {\n\nnamespace {\n\n" +
      data + "\n}  // namespace\n\nconst TEmbeddedPicture kEmbeddedPictures[] = {\n" + table +
      "};\nconst int kEmbeddedPictureCount = " + QByteArray::number(argc - 2) + ";\n\n}  // namespace tolvex::style\n");
  return out.error() == QFileDevice::NoError && out.flush() ? 0 : 1;
}
