/*
 * Exercises the process-wide picture cache: a file in the product's Skins folder comes before the
 * built-in picture, and the first answer for a name, good or bad, is kept. The fixture sets up one
 * product folder for the suite, and the tests write PNG files into it before they first ask for
 * the name. That order matters, since a file added after the first lookup is not noticed. The
 * later tests cover drawing from the cache and loading from several threads at once.
 */
#include "ui/controls/style/image_cache.h"
#include "ui/controls/style/product_folder.h"

#include "platform/file_io.h"
#include "support/hostile_files.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tolvex::style {
namespace {

using tolvex::test::TempDir;

// The cache is process-wide: every test uses names of its own, and the product folder
// is one temporary folder for the whole program.
class ImageCache : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. Skins has to exist before a test writes a
  // picture, because saving an image does not create folders.
  static void SetUpTestSuite() {
    product_ = new TempDir;
    QDir().mkpath(product_->File(QStringLiteral("Skins")));
    SetProductFolder(product_->Path());
  }
  // The product folder setting is cleared before the object that supplied its path is deleted.
  static void TearDownTestSuite() {
    SetProductFolder(QString());
    delete product_;
  }
  static QString SkinFile(const QString& name) { return product_->File(QStringLiteral("Skins/") + name); }
  // A failed ASSERT in a helper returns from the helper alone. The test is marked as failed but
  // goes on without its picture.
  static void WritePng(const QString& name, const QImage& image) { ASSERT_TRUE(image.save(SkinFile(name), "PNG")); }
  static QImage Solid(int w, int h, QRgb color) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
  }
  // Static because the suite's set-up and tear-down are static and the tests share the one folder.
  static TempDir* product_;
};
TempDir* ImageCache::product_ = nullptr;

TEST_F(ImageCache, SkinsFileReplacesTheBuiltinPictureForTheWholeRun) {
  // The built-in ZQCLOSE is 45 x 26, so a size of 3 x 2 shows that the file was used.
  WritePng(QStringLiteral("ZQCLOSE.png"), Solid(3, 2, qRgb(255, 0, 0)));
  QImage image;
  ASSERT_TRUE(LoadImageTo(QStringLiteral("ZQCLOSE"), &image));
  EXPECT_EQ(image.size(), QSize(3, 2));
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));

  // Removing the file changes nothing; the lower-case name finds the same entry.
  ASSERT_TRUE(QFile::remove(SkinFile(QStringLiteral("ZQCLOSE.png"))));
  QImage again;
  ASSERT_TRUE(LoadImageTo(QStringLiteral("zqclose"), &again));
  EXPECT_EQ(again.size(), QSize(3, 2));
  // These are pointers, so the check is that both spellings lead to the same cache entry, not
  // merely to equal pictures.
  EXPECT_EQ(GetThreadImages().LoadImage(QStringLiteral("ZqClose")),
            GetThreadImages().LoadImage(QStringLiteral("ZQCLOSE")));
}

TEST_F(ImageCache, SkinsFileNamesMatchIgnoringCase) {
  WritePng(QStringLiteral("zqRestore.png"), Solid(5, 5, qRgb(0, 0, 0)));
  QImage image;
  ASSERT_TRUE(LoadImageTo(QStringLiteral("ZQRESTORE"), &image));
  EXPECT_EQ(image.size(), QSize(5, 5));
}

TEST_F(ImageCache, BuiltinPictureWithoutFileAndAfterAnUnreadableFile) {
  QImage image;
  ASSERT_TRUE(LoadImageTo(QStringLiteral("ZQMIN"), &image));
  EXPECT_EQ(image.size(), QSize(45, 26));

  // The data starts like a PNG but cannot be decoded. The load must go on to the built-in picture
  // and count as successful.
  tolvex::test::WriteFileBytes(SkinFile(QStringLiteral("ZQMAX.png")), QByteArray("\x89PNG not really"));
  ASSERT_TRUE(LoadImageTo(QStringLiteral("ZQMAX"), &image));
  EXPECT_EQ(image.size(), QSize(45, 26));
  EXPECT_TRUE(GetThreadImages().LoadImage(QStringLiteral("ZQMAX"))->Loaded());
}

TEST_F(ImageCache, AFifoOrAHugeFileInSkinsGivesTheBuiltinPictureWithoutBlocking) {
  tolvex::test::MakeFifo(SkinFile(QStringLiteral("ZQMENU.png")));
  QImage image;
  bool loaded = false;
  // Opening a FIFO for reading normally waits for a writer, which would hang the caller. The
  // assertion comes before the flag and the image are read, as both are filled in by the tested
  // call.
  ASSERT_TRUE(tolvex::test::FinishesWithin([&] { loaded = LoadImageTo(QStringLiteral("ZQMENU"), &image); },
                                           SkinFile(QStringLiteral("ZQMENU.png"))));
  EXPECT_TRUE(loaded);
  EXPECT_EQ(image.size(), QSize(14, 12));  // the built-in picture

  // One byte above the limit is the smallest size that must be refused. A sparse file has that
  // length without taking the disk space.
  tolvex::test::MakeSparseFile(SkinFile(QStringLiteral("ZQLIKE.png")), platform::kMaxPictureFileBytes + 1);
  ASSERT_TRUE(LoadImageTo(QStringLiteral("ZQLIKE"), &image));
  EXPECT_EQ(image.size(), QSize(14, 12));
}

TEST_F(ImageCache, AMissingNameIsLookedForOnlyOnce) {
  QImage image = Solid(1, 1, qRgb(1, 2, 3));
  EXPECT_FALSE(LoadImageTo(QStringLiteral("NOSUCHPICTURE"), &image));
  EXPECT_EQ(image.pixel(0, 0), qRgb(1, 2, 3)) << "the destination is left alone";
  // A missing picture still has an entry, so a non-null pointer is no proof of a picture: callers
  // have to ask Loaded() or check Img().
  const TCachedImage* entry = GetThreadImages().LoadImage(QStringLiteral("NOSUCHPICTURE"));
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(entry->Loaded());
  EXPECT_EQ(entry->Img(), nullptr);

  // The file that appears afterwards is not seen: the failed entry is never retried.
  WritePng(QStringLiteral("NOSUCHPICTURE.png"), Solid(2, 2, qRgb(0, 255, 0)));
  EXPECT_FALSE(LoadImageTo(QStringLiteral("nosuchpicture"), &image));
  EXPECT_EQ(GetThreadImages().LoadImage(QStringLiteral("NoSuchPicture")), entry);
}

TEST_F(ImageCache, OnlyTheLettersAToZIgnoreCase) {
  WritePng(QStringLiteral("ÄPFEL.png"), Solid(2, 2, qRgb(0, 0, 255)));
  QImage image;
  // Only "pfel" differs in case from the file name here, and those letters are in a to z, so the
  // file is found.
  EXPECT_TRUE(LoadImageTo(QStringLiteral("Äpfel"), &image));
  EXPECT_TRUE(LoadImageTo(QStringLiteral("ÄPFEL"), &image)) << "the cached entry answers";
  // "ä" is not "Ä": neither the entry nor the file matches.
  EXPECT_FALSE(LoadImageTo(QStringLiteral("äPFEL"), &image));
}

TEST_F(ImageCache, EmptyNameOrNoDestination) {
  QImage image;
  EXPECT_FALSE(LoadImageTo(QString(), &image));
  EXPECT_FALSE(LoadImageTo(QStringLiteral("ZQHELP"), nullptr));
  // A null destination makes the load fail even though the picture ZQHELP exists.
  EXPECT_FALSE(GetThreadImages().LoadImage(QStringLiteral("ZQHELP"), nullptr));
}

TEST_F(ImageCache, DrawImageUnscaledOrStretched) {
  // Four different colours show for each corner where it lands after drawing.
  QImage quad(2, 2, QImage::Format_ARGB32);
  quad.setPixel(0, 0, qRgb(255, 0, 0));
  quad.setPixel(1, 0, qRgb(0, 255, 0));
  quad.setPixel(0, 1, qRgb(0, 0, 255));
  quad.setPixel(1, 1, qRgb(255, 255, 0));
  WritePng(QStringLiteral("QUAD.png"), quad);

  auto draw = [](const TRect& rect) {
    QImage canvas(6, 6, QImage::Format_RGB32);
    canvas.fill(qRgb(0, 0, 0));
    QPainter painter(&canvas);
    EXPECT_TRUE(GetThreadImages().DrawImage(QStringLiteral("quad"), &painter, rect));
    // Painting must end before the image is returned: a QImage may not be destroyed or handed on
    // while a painter is still active on it.
    painter.end();
    return canvas;
  };
  // With right and bottom zero the picture keeps its own 2 x 2 size at (1, 1). It covers columns
  // and rows 1 to 2, and pixel (3, 3) stays black.
  const QImage unscaled = draw({1, 1, 0, 0});
  EXPECT_EQ(unscaled.pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(unscaled.pixel(2, 2), qRgb(255, 255, 0));
  EXPECT_EQ(unscaled.pixel(3, 3), qRgb(0, 0, 0));

  // Right and bottom are exclusive: 0 to 4 is four pixels, so every source pixel becomes a 2 x 2
  // block and column 4 is untouched. The hard colours show that the stretching does not blend
  // neighbours.
  const QImage stretched = draw({0, 0, 4, 4});
  EXPECT_EQ(stretched.pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(stretched.pixel(3, 0), qRgb(0, 255, 0));
  EXPECT_EQ(stretched.pixel(0, 3), qRgb(0, 0, 255));
  EXPECT_EQ(stretched.pixel(3, 3), qRgb(255, 255, 0));
  EXPECT_EQ(stretched.pixel(4, 4), qRgb(0, 0, 0));

  // A zero right edge takes the picture's width: columns 2..3, rows 0..3.
  const QImage tall = draw({2, 0, 0, 4});
  EXPECT_EQ(tall.pixel(2, 1), qRgb(255, 0, 0));
  EXPECT_EQ(tall.pixel(3, 3), qRgb(255, 255, 0));
  EXPECT_EQ(tall.pixel(4, 0), qRgb(0, 0, 0));

  QImage canvas(2, 2, QImage::Format_RGB32);
  QPainter painter(&canvas);
  // The picture exists here and the painter is missing; in the next line it is the other way
  // round. Both must return false.
  EXPECT_FALSE(GetThreadImages().DrawImage(QStringLiteral("QUAD"), nullptr, {}));
  EXPECT_FALSE(GetThreadImages().DrawImage(QStringLiteral("NOSUCHDRAWING"), &painter, {}));
}

TEST_F(ImageCache, ConcurrentLoadsAgree) {
  WritePng(QStringLiteral("SHARED.png"), Solid(4, 3, qRgb(10, 20, 30)));
  const struct {
    QString name;
    QSize size;  // empty when the name does not exist
  } names[] = {{QStringLiteral("SHARED"), {4, 3}},       {QStringLiteral("shared"), {4, 3}},
               {QStringLiteral("ZQHELP"), {14, 12}},     {QStringLiteral("zqLike"), {14, 12}},
               {QStringLiteral("chbNormSel"), {17, 17}}, {QStringLiteral("chbDisSel_Mode"), {33, 16}},
               {QStringLiteral("NOT_THERE_EITHER"), {}}};
  std::atomic<int> ready{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  const int thread_count = 8;
  for (int t = 0; t < thread_count; ++t) {
    threads.emplace_back([&, t] {
      // The threads wait here until all 8 have started, so that the first loads really overlap
      // instead of running one after the other.
      ++ready;
      while (ready < thread_count) std::this_thread::yield();
      for (int round = 0; round < 50; ++round) {
        for (size_t i = 0; i < std::size(names); ++i) {
          // The start is shifted by the thread number: thread 3 begins with the fourth name.
          // Different names, and two spellings of one name, are thus loaded at the same time.
          const auto& n = names[(i + static_cast<size_t>(t)) % std::size(names)];
          QImage image;
          const bool loaded = LoadImageTo(n.name, &image);
          // An empty size stands for a name that must fail. Mismatches are counted in an atomic
          // and checked after the threads have ended.
          if (loaded != !n.size.isEmpty() || (loaded && image.size() != n.size)) ++failures;
        }
      }
    });
  }
  // The threads use the local names and counters by reference, so they must end before these go
  // out of scope.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  // Whatever raced, every name now answers one entry.
  EXPECT_EQ(GetThreadImages().LoadImage(QStringLiteral("Shared")),
            GetThreadImages().LoadImage(QStringLiteral("SHARED")));
}

}  // namespace
}  // namespace tolvex::style
