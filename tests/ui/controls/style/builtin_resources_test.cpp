/*
 * Checks the pictures built into the program by name: sizes, colours, transparency, name matching,
 * and that two other sources agree with them. Lookups give a path that QImage opens, while
 * LoadBuiltinPicture hands over pixels already decoded, and one test holds the two against each
 * other. Another runs the generator program in a temporary folder and compares its output with the
 * committed pictures. The helpers here turn a name into an image, find the extent of a sign on its
 * face, and compare two images with a small tolerance.
 */
#include "ui/controls/style/builtin_resources.h"
#include "ui/controls/style/ascii_case.h"

#include "support/temp_dir.h"

#include <QFile>
#include <QProcess>
#include <QRect>

#include <cstdlib>

#include <gtest/gtest.h>

namespace tolvex::style {
namespace {

// An unknown name gives an empty path and so a null image, which callers can test with isNull().
// Naming the format makes Qt decode the data as PNG instead of choosing a decoder by itself.
QImage Raw(const char* name) {
  const QString path = FindRawDataResource(QString::fromLatin1(name));
  return path.isEmpty() ? QImage() : QImage(path, "PNG");
}

// The bounding box of the pixels that differ from the top-left one.
QRect InkBox(const QImage& image) {
  // The box starts empty, and uniting an empty rectangle with a one-pixel one gives that pixel. An
  // image of one single colour therefore returns an empty box.
  QRect box;
  const QRgb face = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != face) box |= QRect(x, y, 1, 1);
  return box;
}

// The raster engine's anti-aliasing rounds differently with the processor's vector
// instructions, so a picture drawn on another machine may differ by a level here and
// there at the edge of a curve; anything more is a real change of the picture.
bool SameWithinRounding(const QImage& a, const QImage& b) {
  // Both images are brought to one format first, so that the comparison is about colours and not
  // about how the pixels are stored.
  const QImage x = a.convertToFormat(QImage::Format_ARGB32);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32);
  // Equal sizes keep the pixel reads of both images in range. Two null images also have equal
  // sizes and would pass the empty loops below, hence the second condition.
  if (x.size() != y.size() || x.isNull()) return false;
  for (int row = 0; row < x.height(); ++row)
    for (int col = 0; col < x.width(); ++col) {
      const QRgb p = x.pixel(col, row);
      const QRgb q = y.pixel(col, row);
      // A channel may differ by up to 2: 100 against 102 passes, 100 against 103 fails. Alpha is
      // held to the same limit as the colours.
      if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 || std::abs(qBlue(p) - qBlue(q)) > 2 ||
          std::abs(qAlpha(p) - qAlpha(q)) > 2)
        return false;
    }
  return true;
}

TEST(BuiltinImages, EveryControlPictureExistsWithItsSize) {
  const struct {
    const char* name;
    QSize size;
  } pictures[] = {
      {"ZQMIN", {45, 26}},
      {"ZQMINHOVER", {45, 26}},
      {"ZQMAX", {45, 26}},
      {"ZQMAXHOVER", {45, 26}},
      {"ZQRESTORE", {45, 26}},
      {"ZQRESTOREHOVER", {45, 26}},
      {"ZQCLOSE", {45, 26}},
      {"ZQCLOSEHOVER", {45, 26}},
      {"ZQCLOSE_DARKNIGHT", {45, 26}},
      {"ZQCLOSEHOVER_DARKNIGHT", {45, 26}},
      {"ZQHELP", {14, 12}},
      {"ZQHELPHOVER", {14, 12}},
      {"ZQLIKE", {14, 12}},
      {"ZQLIKEHOVER", {14, 12}},
      {"ZQMENU", {14, 12}},
      {"ZQMENUHOVER", {14, 12}},
      {"chbNormNS", {17, 17}},
      {"chbHoverNS", {17, 17}},
      {"chbClickNS", {17, 17}},
      {"chbDisNS", {17, 17}},
      {"chbNormSel", {17, 17}},
      {"chbHoverSel", {17, 17}},
      {"chbClickSel", {17, 17}},
      {"chbDisSel", {17, 17}},
      {"chbNormNS_Mode", {33, 16}},
      {"chbHoverNS_Mode", {33, 16}},
      {"chbClickNS_Mode", {33, 16}},
      {"chbDisNS_Mode", {33, 16}},
      {"chbNormSel_Mode", {33, 16}},
      {"chbHoverSel_Mode", {33, 16}},
      {"chbClickSel_Mode", {33, 16}},
      {"chbDisSel_Mode", {33, 16}},
      {"COMBOBUTTON", {8, 10}},
      {"COMBOBUTTONHOVER", {8, 10}},
      {"COMBOBUTTONCLICK", {8, 10}},
      {"COMBOBUTTONDISABLED", {8, 10}},
      {"IMGSTOP", {86, 86}},
      {"HANDRICH", {32, 32}},
  };
  for (const auto& p : pictures) {
    const QImage image = Raw(p.name);
    // The assertion ends the test at the first missing picture and names it, so a lookup failure
    // is not reported as a wrong size.
    ASSERT_FALSE(image.isNull()) << p.name;
    EXPECT_EQ(image.size(), p.size) << p.name;
  }
  // The check boxes, help, like, arrows and the stop sign have transparent parts.
  for (const char* name : {"chbNormNS", "chbNormSel_Mode", "ZQHELP", "ZQLIKE", "COMBOBUTTON", "IMGSTOP", "HANDRICH"}) {
    EXPECT_EQ(qAlpha(Raw(name).pixel(0, 0)), 0) << name;
  }
}

TEST(BuiltinImages, SystemButtonFacesAndSigns) {
  const struct {
    const char* name;
    QRgb face;
    // Both corners are inside the rectangle, as QRect has it: (17, 14) to (26, 14) is 10 pixels
    // wide and 1 high.
    QRect sign;  // the sign's exact bounding box
  } cases[] = {
      {"ZQMIN", qRgb(255, 255, 255), QRect(QPoint(17, 14), QPoint(26, 14))},
      {"ZQMINHOVER", qRgb(0xEC, 0xEC, 0xEC), QRect(QPoint(17, 14), QPoint(26, 14))},
      {"ZQMAX", qRgb(255, 255, 255), QRect(QPoint(17, 9), QPoint(26, 18))},
      {"ZQMAXHOVER", qRgb(0xEB, 0xEB, 0xEB), QRect(QPoint(17, 9), QPoint(26, 18))},
      {"ZQRESTORE", qRgb(255, 255, 255), QRect(QPoint(17, 8), QPoint(28, 16))},
      {"ZQRESTOREHOVER", qRgb(0xED, 0xED, 0xED), QRect(QPoint(17, 8), QPoint(28, 16))},
      {"ZQCLOSE", qRgb(255, 255, 255), QRect(QPoint(17, 9), QPoint(26, 18))},
      {"ZQCLOSEHOVER", qRgb(0xEC, 0xEC, 0xEC), QRect(QPoint(17, 9), QPoint(26, 18))},
      {"ZQCLOSE_DARKNIGHT", qRgb(0x22, 0x1F, 0x23), QRect(QPoint(17, 9), QPoint(26, 18))},
      {"ZQCLOSEHOVER_DARKNIGHT", qRgb(0x34, 0x31, 0x34), QRect(QPoint(17, 9), QPoint(26, 18))},
  };
  for (const auto& c : cases) {
    const QImage image = Raw(c.name);
    // The top-left pixel is what InkBox takes as the face, so checking its colour here also
    // confirms what the box below is measured against.
    EXPECT_EQ(image.pixel(0, 0), c.face) << c.name;
    EXPECT_EQ(InkBox(image), c.sign) << c.name;
  }
  // The close cross: dark on the diagonals, lighter beside them.
  const QImage close = Raw("ZQCLOSE");
  EXPECT_LT(qGray(close.pixel(17, 9)), 48);
  EXPECT_LT(qGray(close.pixel(26, 9)), 48);
  // The pixel beside the cross's corner must be lighter than the corner itself, which a cross
  // drawn without softened edges on a white face would satisfy too; the exact shade is left open.
  EXPECT_GT(qGray(close.pixel(18, 9)), qGray(close.pixel(17, 9)));
  EXPECT_GT(qGray(Raw("ZQCLOSE_DARKNIGHT").pixel(17, 9)), 160) << "light cross on the dark face";
}

TEST(BuiltinImages, ColouredSignsOnTransparentFaces) {
  const struct {
    const char* name;
    QRgb ink;
  } cases[] = {{"ZQHELP", qRgb(0x03, 0x85, 0xC6)},
               {"ZQHELPHOVER", qRgb(0x03, 0x9A, 0xC6)},
               {"ZQLIKE", qRgb(0x03, 0x85, 0xC6)},
               {"ZQLIKEHOVER", qRgb(0x03, 0x9A, 0xC6)}};
  for (const auto& c : cases) {
    const QImage image = Raw(c.name).convertToFormat(QImage::Format_ARGB32);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        // Transparent pixels are skipped whatever colour they store. The others must equal the ink
        // with alpha 255, since qRgb sets full opacity, so a half-transparent edge pixel fails.
        if (qAlpha(p) == 0) continue;
        EXPECT_EQ(p, c.ink) << c.name << " at " << x << "," << y;
        ++ink;
      }
    // Without this count a completely transparent picture would pass, because the loop above would
    // have compared nothing.
    EXPECT_GT(ink, 10) << c.name;
  }
  EXPECT_EQ(Raw("ZQMENU"), Raw("ZQLIKE"));
  EXPECT_EQ(Raw("ZQMENUHOVER"), Raw("ZQLIKEHOVER"));
}

TEST(BuiltinImages, NamesMatchIgnoringTheCaseOfAToZ) {
  EXPECT_EQ(FindRawDataResource(QStringLiteral("zqclose")), FindRawDataResource(QStringLiteral("ZQCLOSE")));
  EXPECT_EQ(FindRawDataResource(QStringLiteral("CHBNORMNS_MODE")),
            FindRawDataResource(QStringLiteral("chbNormNS_Mode")));
  EXPECT_FALSE(FindRawDataResource(QStringLiteral("ZQCLOSE")).isEmpty());
  // Letters outside a to z stay as they are. Full Unicode upper-casing would turn "ä" into "Ä" and
  // "ß" into "SS", and names would then match differently.
  EXPECT_EQ(AsciiUpper("abzäß_1"), "ABZäß_1");
  // The skin's branding pictures are not built in.
  for (const char* name : {"LOGOKDM", "LOGOPRODUCTKDM", "ALERTLOGOKDM", "NTFC_TITLE_LOGO", "", "ZQCLOSE.png"}) {
    // Resource names carry no extension, so "ZQCLOSE.png" is unknown although "ZQCLOSE" exists,
    // and the empty name finds nothing.
    EXPECT_TRUE(FindRawDataResource(QString::fromLatin1(name)).isEmpty()) << name;
    EXPECT_TRUE(FindBitmapResource(QString::fromLatin1(name)).isEmpty()) << name;
  }
}

// The pictures decoded when the program was built are what decoding the resources gives.
TEST(BuiltinImages, EmbeddedPicturesAreTheDecodedResources) {
  // The count matches the size table in the first test. As an assertion it also keeps an empty
  // list from passing the loop without a single comparison.
  ASSERT_EQ(RawDataResourceNames().size(), 38);
  for (const QString& name : RawDataResourceNames()) {
    QImage embedded;
    // The lower-case name makes this pass through the case-insensitive lookup of the embedded
    // pictures as well.
    ASSERT_TRUE(LoadBuiltinPicture(name.toLower(), &embedded)) << name.toStdString();
    const QImage decoded(FindRawDataResource(name), "PNG");
    EXPECT_EQ(embedded.format(), decoded.format()) << name.toStdString();
    EXPECT_EQ(embedded, decoded) << name.toStdString();
  }
  // A change to a loaded picture leaves the program's copy as it was.
  QImage changed;
  ASSERT_TRUE(LoadBuiltinPicture(QStringLiteral("ZQCLOSE"), &changed));
  // QImage shares its pixels between copies until one is written to. Filling the picture red must
  // therefore give it pixels of its own, and the second load must still show the original.
  changed.fill(Qt::red);
  QImage again;
  ASSERT_TRUE(LoadBuiltinPicture(QStringLiteral("ZQCLOSE"), &again));
  EXPECT_EQ(again, Raw("ZQCLOSE"));
  // The 2 x 2 size is a marker: if a failed load replaced the destination, the size would change.
  QImage untouched(2, 2, QImage::Format_ARGB32);
  for (const char* name : {"LOGOKDM", "", "ZQCLOSE.png", "ZQ_TB_ICON"}) {
    EXPECT_FALSE(LoadBuiltinPicture(QString::fromLatin1(name), &untouched)) << name;
    EXPECT_EQ(untouched.size(), QSize(2, 2));
  }
}

TEST(BuiltinImages, CaptionIconBitmaps) {
  const QImage icon(FindBitmapResource(QStringLiteral("zq_tb_icon")), "BMP");
  const QImage mask(FindBitmapResource(QStringLiteral("ZQ_TB_ICON_MASK")), "BMP");
  ASSERT_EQ(icon.size(), QSize(16, 16));
  ASSERT_EQ(mask.size(), QSize(16, 16));
  // Bits per pixel as stored in the files' headers.
  auto stored_depth = [](const char* name) {
    // The depth is read from the file because a decoded QImage can have another one. Byte 28 is
    // the low byte of the little-endian bit count in a BMP header, so 30 bytes are enough; a
    // shorter file gives -1, which matches no expected depth.
    QFile file(FindBitmapResource(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(30);
    return header.size() == 30 ? static_cast<unsigned char>(header[28]) : -1;
  };
  EXPECT_EQ(stored_depth("ZQ_TB_ICON"), 24);
  EXPECT_EQ(stored_depth("ZQ_TB_ICON_MASK"), 8);
  EXPECT_EQ(qGray(mask.pixel(0, 0)), 0);
  EXPECT_EQ(qGray(mask.pixel(8, 8)), 255);
}

// The committed pictures are what the generator draws.
TEST(BuiltinImages, CommittedPicturesMatchTheGenerator) {
  tolvex::test::TempDir dir;
  QProcess generator;
  generator.start(QStringLiteral(DRAW_BUILTIN_IMAGES), {dir.Path()});
  // The limit is 60000 ms, one minute. The assertion also covers a generator that could not be
  // started, and stops before its output is read.
  ASSERT_TRUE(generator.waitForFinished(60000));
  ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
  const QString committed = QStringLiteral(TOLVEX_SOURCE_DIR "/src/ui/controls/style/");
  // The resource list is text and must match byte for byte; the pictures below are compared with
  // the rounding tolerance instead.
  EXPECT_EQ(tolvex::test::ReadFileBytes(dir.File(QStringLiteral("style_images.qrc"))),
            tolvex::test::ReadFileBytes(committed + QStringLiteral("style_images.qrc")));
  const QStringList names = RawDataResourceNames() + BitmapResourceNames();
  // 38 raw pictures and 2 bitmaps make 40. The bitmaps take part in this count but not in the
  // comparison below.
  EXPECT_EQ(names.size(), 40);
  for (const QString& name : RawDataResourceNames()) {
    const QImage drawn(dir.File(QStringLiteral("images/") + name + QStringLiteral(".png")));
    const QImage stored(FindRawDataResource(name));
    EXPECT_TRUE(SameWithinRounding(drawn, stored)) << name.toStdString();
  }
}

}  // namespace
}  // namespace tolvex::style
