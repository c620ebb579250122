#include "ui/controls/shape.h"

#include "ui/controls/style/painting.h"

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
  if (!brush_clear_) buffer->fill(ColorValue());
  const QRgb pen = pen_color_.Color().rgba();
  const int w = style::LogicalSize(*buffer).width();
  const int h = style::LogicalSize(*buffer).height();
  for (int x = 0; x < w; ++x) {
    style::SetLogicalPixel(buffer, x, 0, pen);
    style::SetLogicalPixel(buffer, x, h - 1, pen);
  }
  for (int y = 0; y < h; ++y) {
    style::SetLogicalPixel(buffer, 0, y, pen);
    style::SetLogicalPixel(buffer, w - 1, y, pen);
  }
}

}  // namespace tolvex::controls
