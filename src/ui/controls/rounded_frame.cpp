#include "ui/controls/rounded_frame.h"

#include "ui/controls/style/painting.h"

namespace tolvex::controls {

void DrawRoundedFrame(QImage* image, const QColor& border, const QColor& face) {
  if (image == nullptr || image->isNull()) return;
  const int w = style::LogicalSize(*image).width();
  const int h = style::LogicalSize(*image).height();
  image->fill(face);
  const QRgb pen = border.rgba();
  for (int x = 0; x < w; ++x) {
    style::SetLogicalPixel(image, x, 0, pen);
    style::SetLogicalPixel(image, x, h - 1, pen);
  }
  for (int y = 0; y < h; ++y) {
    style::SetLogicalPixel(image, 0, y, pen);
    style::SetLogicalPixel(image, w - 1, y, pen);
  }
  const QPoint corners[] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1},
                            {1, 1}, {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}};
  for (const QPoint& p : corners) style::SmoothPixel(image, p, w, h);
}

}  // namespace tolvex::controls
