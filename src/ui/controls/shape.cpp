#include "ui/controls/shape.h"

namespace tolvex::controls {

TShape::TShape(QWidget* parent) : TOwnerDrawControl(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TShape::SetPenColor(style::TColor color) {
  pen_color_ = color;
  Invalidate();
}

void TShape::SetBrushClear(bool clear) {
  brush_clear_ = clear;
  Invalidate();
}

void TShape::PaintBuffer(QImage* buffer) {
  if (!brush_clear_) buffer->fill(style::FromWindowsColor(Color()));
  const QRgb pen = style::FromWindowsColor(pen_color_).rgba();
  const int w = buffer->width();
  const int h = buffer->height();
  for (int x = 0; x < w; ++x) {
    buffer->setPixel(x, 0, pen);
    buffer->setPixel(x, h - 1, pen);
  }
  for (int y = 0; y < h; ++y) {
    buffer->setPixel(0, y, pen);
    buffer->setPixel(w - 1, y, pen);
  }
}

}  // namespace tolvex::controls
