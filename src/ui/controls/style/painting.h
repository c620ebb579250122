// The painting operations the controls share. They write pixels one by one (no
// antialiasing, no painter), so call them while no QPainter is active on the image.
// They expect 24- or 32-bit images (not indexed ones); a null image changes nothing.
//
// Coordinates are the design's (logical) pixels. On an image painted at a device pixel
// ratio (a control's back buffer on a high-density screen) a logical pixel is the square
// of device pixels it covers, and smoothing works on the device pixels themselves, so
// the touches stay as fine as the screen is; at a ratio of 1 nothing differs.
#pragma once

#include "ui/controls/style/win_rect.h"
#include "ui/controls/style/windows_color.h"

#include <QImage>
#include <QPoint>

namespace tolvex::style {

// The image's size in logical pixels.
QSize LogicalSize(const QImage& image);
// Sets the logical pixel (x, y); outside the image nothing happens.
void SetLogicalPixel(QImage* image, int x, int y, QRgb value);
// The colour of the logical pixel (x, y) (its first device pixel).
QRgb LogicalPixel(const QImage& image, int x, int y);
// Replaces each device pixel of the logical pixel (x, y) by `change` of it.
template <typename Change>
void ChangeLogicalPixel(QImage* image, int x, int y, Change change) {
  const int ratio = qRound(image->devicePixelRatio());
  for (int dy = 0; dy < ratio; ++dy)
    for (int dx = 0; dx < ratio; ++dx) {
      const QPoint device(x * ratio + dx, y * ratio + dy);
      if (image->rect().contains(device)) image->setPixel(device, change(image->pixel(device)));
    }
}

// Replaces the pixel at `point` by the average (integer division by 9) of its 3 x 3
// neighbourhood; neighbours outside 0 <= x < width, 0 <= y < height count as the centre.
// The centre keeps its alpha. A point outside the image is left alone. At a higher
// ratio each device pixel of the logical pixel is smoothed among its device neighbours.
void SmoothPixel(QImage* canvas, QPoint point, int width, int height);

// Fills `rect` row by row from `top` towards `bottom`; the last row reaches
// (n - 1) / n of the way. Nothing happens for an empty height. Opaque pixels.
void FillVerticalGradient(QImage* canvas, const TRect& rect, TColor top, TColor bottom);

// `dest` becomes a premultiplied ARGB image of the colour image's size: opacity from the
// mean of the mask's red, green and blue, colours from `colors` scaled by it. The
// alpha of both inputs is ignored; mask pixels beyond the mask's size are transparent.
void MakeAlphaBitmap(const QImage& colors, const QImage& mask, QImage* dest);

// A checkerboard of 2 x 2 dots on a 3 x 2 grid in `color`; other pixels are untouched.
void DrawDotPattern(QImage* bitmap, TColor color);

}  // namespace tolvex::style
