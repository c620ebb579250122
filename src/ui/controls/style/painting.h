// The painting operations the controls share. They write pixels one by one (no
// antialiasing, no painter), so call them while no QPainter is active on the image.
// They expect 24- or 32-bit images (not indexed ones); a null image changes nothing.
//
// Coordinates are the design's (logical) pixels. On an image painted at a device pixel
// ratio (a control's back buffer on a high-density screen, 1.25, 1.5, 2, ...) a logical
// pixel is the block of device pixels whose centres it covers, as the painter's aliased
// fills count them, and smoothing works on the device pixels themselves, so the touches
// stay as fine as the screen is; at a ratio of 1 nothing differs.
#pragma once

#include "ui/controls/style/win_rect.h"
#include "ui/controls/style/windows_color.h"

#include <QImage>
#include <QPainter>
#include <QPoint>

namespace tolvex::style {

// The image's size in logical pixels.
QSize LogicalSize(const QImage& image);
// Sets the logical pixel (x, y); outside the image nothing happens.
void SetLogicalPixel(QImage* image, int x, int y, QRgb value);
// The colour of the logical pixel (x, y) (its first device pixel).
QRgb LogicalPixel(const QImage& image, int x, int y);
// The device pixels that make up the logical pixel (x, y) (possibly outside the image).
QRect DevicePixels(const QImage& image, int x, int y);
// Replaces each device pixel of the logical pixel (x, y) by `change` of it.
template <typename Change>
void ChangeLogicalPixel(QImage* image, int x, int y, Change change) {
  const QRect block = DevicePixels(*image, x, y).intersected(image->rect());
  for (int dy = block.top(); dy <= block.bottom(); ++dy)
    for (int dx = block.left(); dx <= block.right(); ++dx) image->setPixel(dx, dy, change(image->pixel(dx, dy)));
}

// Sets the one-pixel border of the image (its outermost logical pixels) to `value`.
void DrawLogicalBorder(QImage* image, QRgb value);

// Lets `painter` scale pictures smoothly when its device has a ratio other than 1 (a
// picture made at the design's size is then interpolated, not pixel-doubled); at a
// ratio of 1 pictures are copied pixel for pixel as before.
void SmoothPicturesWhenScaled(QPainter* painter);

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
