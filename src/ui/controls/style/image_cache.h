// The process-wide picture cache the controls load their pictures through. A PNG file
// "<product folder>/Skins/<NAME>.png" replaces the built-in picture of that name. Every
// name is loaded once: later requests get the first result, also a failed one, so a
// file added or removed afterwards is not seen. Any thread may use it.
#pragma once

#include "ui/controls/style/win_rect.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class QPainter;

namespace tolvex::style {

class TCachedImage {
 public:
  TCachedImage(const QString& res_name, std::unique_ptr<QImage> img);

  const QString& ResName() const { return res_name_; }
  // The picture, or null when loading failed.
  const QImage* Img() const { return img_.get(); }
  void SetImg(std::unique_ptr<QImage> img);
  bool Loaded() const { return loaded_; }
  void SetLoaded(bool loaded) { loaded_ = loaded; }

 private:
  QString res_name_;
  std::unique_ptr<QImage> img_;
  bool loaded_ = false;
};

class TThreadImages {
 public:
  TThreadImages() = default;
  TThreadImages(const TThreadImages&) = delete;
  TThreadImages& operator=(const TThreadImages&) = delete;

  // The entry of the name, loading it on the first request. Never null; entries live
  // as long as the cache.
  TCachedImage* LoadImage(const QString& name);
  // Copies the picture into `dest`; false when there is none.
  bool LoadImage(const QString& name, QImage* dest);
  // Draws the picture: stretched into the rectangle when its right or bottom is set (a
  // zero one taken from the picture's size), else unscaled at its top-left.
  bool DrawImage(const QString& name, QPainter* canvas, const TRect& rect);

 private:
  TCachedImage* GetItem(const QString& name);
  QSize GetSize(const QString& name);

  std::recursive_mutex guard_;
  std::vector<std::unique_ptr<TCachedImage>> cache_;
};

// The one cache of the process, created on first use.
TThreadImages& GetThreadImages();

// LoadImage of the cache; false for an empty name or no destination.
bool LoadImageTo(const QString& name, QImage* dest);

}  // namespace tolvex::style
