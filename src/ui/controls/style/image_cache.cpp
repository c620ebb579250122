/*
 * Finds a picture by name in a shared list and, on a miss, loads it from the skins folder or else
 * from the built-in pictures. The pointer-returning LoadImage does this work; copying, measuring
 * and drawing go through it. An entry is filled before it enters the list, and a failed load
 * enters it with a null picture, so callers check Img() and not the entry alone.
 */
#include "ui/controls/style/image_cache.h"

#include "ui/controls/style/ascii_case.h"
#include "ui/controls/style/builtin_resources.h"
#include "ui/controls/style/picture_file.h"
#include "ui/controls/style/product_folder.h"

#include <QPainter>

namespace tolvex::style {

TCachedImage::TCachedImage(const QString& res_name, std::unique_ptr<QImage> img)
    : res_name_(res_name), img_(std::move(img)) {}

void TCachedImage::SetImg(std::unique_ptr<QImage> img) {
  if (img.get() != img_.get()) img_ = std::move(img);
}

// Searches in insertion order and compares by PictureKey, so of two entries with one key the older
// is answered; null on a miss.
TCachedImage* TThreadImages::GetItem(const QString& name) {
  std::lock_guard lock(guard_);
  const QString key = PictureKey(name);
  for (const auto& entry : cache_) {
    if (PictureKey(entry->ResName()) == key) return entry.get();
  }
  return nullptr;
}

TCachedImage* TThreadImages::LoadImage(const QString& name) {
  if (TCachedImage* found = GetItem(name)) return found;

  // The load runs outside the lock: two threads asking for the same new name at once
  // may both load it; look-ups then answer the first entry.
  auto entry = std::make_unique<TCachedImage>(name, std::make_unique<QImage>());
  // The file's name matches like the cache's names do, so the spelling of the first
  // request does not decide whether the file is found.
  const QString file =
      ExistingFileIgnoringAsciiCase(ProductFolder() + QStringLiteral("Skins/") + name + QStringLiteral(".png"));
  QImage image;
  if (!file.isEmpty() && LoadPictureFile(file, "PNG", &image)) {
    entry->SetImg(std::make_unique<QImage>(image));
    entry->SetLoaded(true);
  }
  if (!entry->Loaded()) {
    if (LoadBuiltinPicture(name, &image)) {
      entry->SetImg(std::make_unique<QImage>(image));
      entry->SetLoaded(true);
    } else {
      // Kept with a null picture: the next request finds this entry and does not try the disk
      // again.
      entry->SetImg(nullptr);
    }
  }

  std::lock_guard lock(guard_);
  cache_.push_back(std::move(entry));
  // Looks the name up again instead of returning its own entry, so racing threads get the same
  // one. GetItem locks guard_ a second time, which needs the recursive mutex.
  return GetItem(name);
}

bool TThreadImages::LoadImage(const QString& name, QImage* dest) {
  if (!dest) return false;
  const TCachedImage* entry = LoadImage(name);
  if (!entry || !entry->Img()) return false;
  *dest = *entry->Img();
  return true;
}

QSize TThreadImages::GetSize(const QString& name) {
  std::lock_guard lock(guard_);
  const TCachedImage* entry = LoadImage(name);
  return entry && entry->Img() ? entry->Img()->size() : QSize(0, 0);
}

bool TThreadImages::DrawImage(const QString& name, QPainter* canvas, const TRect& rect) {
  if (!canvas) return false;
  const TCachedImage* entry = LoadImage(name);
  if (!entry || !entry->Img()) return false;
  const QImage& image = *entry->Img();
  if (rect.Right != 0 || rect.Bottom != 0) {
    TRect target = rect;
    const QSize size = GetSize(name);
    // A zero edge counts as unset: Left 10 with a picture 32 wide gives Right 42.
    if (target.Right == 0) target.Right = target.Left + size.width();
    if (target.Bottom == 0) target.Bottom = target.Top + size.height();
    canvas->drawImage(target.ToQRect(), image);
  } else {
    canvas->drawImage(QPoint(rect.Left, rect.Top), image);
  }
  return true;
}

TThreadImages& GetThreadImages() {
  static TThreadImages images;
  return images;
}

bool LoadImageTo(const QString& name, QImage* dest) {
  if (name.isEmpty() || !dest) return false;
  return GetThreadImages().LoadImage(name, dest);
}

}  // namespace tolvex::style
