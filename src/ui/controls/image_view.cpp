/*
 * Shows a picture in an owner-drawn control: the setters store the state, Fit gives the control
 * the picture's size when auto-size is on, and PaintBuffer draws the picture unscaled or
 * stretched.
 */
#include "ui/controls/image_view.h"
#include "ui/controls/style/painting.h"

#include <QPainter>

namespace tolvex::controls {

TImage::TImage(QWidget* parent) : TOwnerDrawControl(parent) { setFocusPolicy(Qt::NoFocus); }

void TImage::SetPicture(const QImage& picture) {
  picture_ = picture;
  Fit();
  Invalidate();
}

void TImage::SetAutoSize(bool value) {
  auto_size_ = value;
  Fit();
}

void TImage::SetStretch(bool value) {
  stretch_ = value;
  Invalidate();
}

void TImage::Fit() {
  // A null picture keeps the control's present size, and an equal size needs no new layout.
  if (!auto_size_ || picture_.isNull() || picture_.size() == size()) return;
  resize(picture_.size());
  updateGeometry();
}

// The parent shows through where the picture is transparent or absent.
void TImage::PaintBuffer(QImage* buffer) {
  if (picture_.isNull()) return;
  QPainter painter(buffer);
  style::SmoothPicturesWhenScaled(&painter);
  if (stretch_) {
    painter.drawImage(rect(), picture_);
  } else {
    painter.drawImage(0, 0, picture_);
  }
}

}  // namespace tolvex::controls
