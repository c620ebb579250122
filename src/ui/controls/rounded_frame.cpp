/*
 * Paints a frame in three passes over one image, each working on the pixels the one before left:
 * fill, outline, corners.
 */
#include "ui/controls/rounded_frame.h"

#include "ui/controls/style/painting.h"

namespace tolvex::controls {

void DrawRoundedFrame(QImage* image, const QColor& border, const QColor& face) {
  if (image == nullptr || image->isNull()) return;
  const int w = style::LogicalSize(*image).width();
  const int h = style::LogicalSize(*image).height();
  image->fill(face);
  style::DrawLogicalBorder(image, border.rgba());
  // For a 10 x 6 image the last two points are (1, 4) and (8, 4).
  const QPoint corners[] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1},
                            {1, 1}, {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}};
  for (const QPoint& p : corners) style::SmoothPixel(image, p, w, h);
}

}  // namespace tolvex::controls
