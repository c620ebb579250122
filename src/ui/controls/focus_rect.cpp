/*
 * Draws a dotted frame into an image by inverting alternate pixels, first along the horizontal
 * edges, then along the vertical ones.
 */
#include "ui/controls/focus_rect.h"

#include "ui/controls/style/painting.h"

namespace tolvex::controls {
namespace {

void Invert(QImage* image, int x, int y) {
  style::ChangeLogicalPixel(image, x, y,
                            [](QRgb p) { return qRgba(255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p), 255); });
}

}  // namespace

void DrawFocusRect(QImage* image, const QRect& rect) {
  if (image == nullptr || image->isNull() || rect.isEmpty()) return;
  const int left = rect.left();
  const int top = rect.top();
  const int right = rect.right();
  const int bottom = rect.bottom();
  for (int x = left; x <= right; x += 2) {
    Invert(image, x, top);
    if (bottom != top) Invert(image, x, bottom);
  }
  // The rows top and bottom belong to the first loop: a 5 by 5 rectangle at 0,0 takes x 0, 2, 4
  // there and only y 2 here.
  for (int y = top + 2; y < bottom; y += 2) {
    Invert(image, left, y);
    if (right != left) Invert(image, right, y);
  }
}

}  // namespace tolvex::controls
