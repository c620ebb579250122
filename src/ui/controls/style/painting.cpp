/*
 * Reads and writes images on a grid of logical pixels. DeviceStart maps a logical coordinate to
 * device pixels, DevicePixels builds the block of one logical pixel from two such starts, and the
 * border, gradient and smoothing work through those blocks. MakeAlphaBitmap and DrawDotPattern
 * take plain image pixels and ignore the ratio.
 */
#include "ui/controls/style/painting.h"

#include <QtMath>

#include <algorithm>

namespace tolvex::style {

namespace {

bool Inside(const QImage& image, int x, int y) { return x >= 0 && y >= 0 && x < image.width() && y < image.height(); }

qreal Ratio(const QImage& image) { return std::max<qreal>(1.0, image.devicePixelRatio()); }

// The first device pixel of the logical coordinate `v`: the first whose centre lies at or
// beyond v * ratio (exact at whole ratios).
int DeviceStart(int v, qreal ratio) { return qCeil(v * ratio - 0.5); }

// Smooths one device pixel among its device neighbours inside width x height.
void SmoothDevicePixel(QImage* canvas, QPoint point, int width, int height) {
  if (!Inside(*canvas, point.x(), point.y())) return;
  const QRgb centre = canvas->pixel(point);
  int red = 0, green = 0, blue = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int x = point.x() + dx;
      const int y = point.y() + dy;
      const bool in_area = x >= 0 && x < width && y >= 0 && y < height;
      // A neighbour outside counts as the centre, so the divisor stays 9 at the edges; a corner
      // pixel enters its own sum six times.
      const QRgb value = in_area && Inside(*canvas, x, y) ? canvas->pixel(x, y) : centre;
      red += qRed(value);
      green += qGreen(value);
      blue += qBlue(value);
    }
  }
  // Written in place: a pixel smoothed later reads this result as its neighbour, so the order of
  // calls matters.
  canvas->setPixel(point, qRgba(red / 9, green / 9, blue / 9, qAlpha(centre)));
}

}  // namespace

QSize LogicalSize(const QImage& image) {
  // A buffer is the logical size times the ratio rounded up, so rounding down returns it.
  const qreal ratio = Ratio(image);
  // At 1.5 a width of 101 is stored as 152 device pixels, and 152 / 1.5 = 101.3 gives 101 again.
  // The 1e-6 absorbs a quotient just under a whole number.
  return QSize(qFloor(image.width() / ratio + 1e-6), qFloor(image.height() / ratio + 1e-6));
}

// A block ends one before the next starts, so blocks neither overlap nor leave gaps, though their
// sizes differ. At 1.5 the logical pixels 0, 1 and 2 start at 0, 1 and 3, so the first is one
// device pixel wide and the second two.
QRect DevicePixels(const QImage& image, int x, int y) {
  const qreal ratio = Ratio(image);
  const QPoint first(DeviceStart(x, ratio), DeviceStart(y, ratio));
  return QRect(first, QPoint(DeviceStart(x + 1, ratio), DeviceStart(y + 1, ratio)) - QPoint(1, 1));
}

void SmoothPicturesWhenScaled(QPainter* painter) {
  const QPaintDevice* device = painter->device();
  if (device != nullptr && device->devicePixelRatioF() != 1.0) painter->setRenderHint(QPainter::SmoothPixmapTransform);
}

void SetLogicalPixel(QImage* image, int x, int y, QRgb value) {
  ChangeLogicalPixel(image, x, y, [value](QRgb) { return value; });
}

void DrawLogicalBorder(QImage* image, QRgb value) {
  const QSize size = LogicalSize(*image);
  for (int x = 0; x < size.width(); ++x) {
    SetLogicalPixel(image, x, 0, value);
    SetLogicalPixel(image, x, size.height() - 1, value);
  }
  for (int y = 0; y < size.height(); ++y) {
    SetLogicalPixel(image, 0, y, value);
    SetLogicalPixel(image, size.width() - 1, y, value);
  }
}

QRgb LogicalPixel(const QImage& image, int x, int y) {
  const QPoint first = DevicePixels(image, x, y).topLeft();
  return Inside(image, first.x(), first.y()) ? image.pixel(first) : 0;
}

void SmoothPixel(QImage* canvas, QPoint point, int width, int height) {
  if (!canvas || canvas->isNull()) return;
  const qreal ratio = Ratio(*canvas);
  const QRect block = DevicePixels(*canvas, point.x(), point.y());
  const int device_width = DeviceStart(width, ratio);
  const int device_height = DeviceStart(height, ratio);
  for (int dy = block.top(); dy <= block.bottom(); ++dy)
    for (int dx = block.left(); dx <= block.right(); ++dx)
      SmoothDevicePixel(canvas, QPoint(dx, dy), device_width, device_height);
}

void FillVerticalGradient(QImage* canvas, const TRect& rect, TColor top, TColor bottom) {
  if (!canvas || canvas->isNull()) return;
  // Taken from the whole rect, not its clipped part, so a rect partly outside the image keeps its
  // slope.
  const int n = rect.Bottom - rect.Top;
  if (n <= 0) return;
  const QColor c0 = FromWindowsColor(top);
  const QColor c1 = FromWindowsColor(bottom);
  const QSize size = LogicalSize(*canvas);
  const int left = std::max(rect.Left, 0);
  const int right = std::min(rect.Right, size.width());
  for (int y = std::max(rect.Top, 0); y < std::min(rect.Bottom, size.height()); ++y) {
    const int d = y - rect.Top;
    // With n = 4 a channel from 0 to 255 gives 0, 63, 127 and 191.
    auto channel = [&](int from, int to) { return (from + d * (to - from) / n) & 0xFF; };
    const QRgb value =
        qRgb(channel(c0.red(), c1.red()), channel(c0.green(), c1.green()), channel(c0.blue(), c1.blue()));
    for (int x = left; x < right; ++x) SetLogicalPixel(canvas, x, y, value);
  }
}

// The result is built apart and assigned last, so dest may also be one of the inputs. Null colours
// make dest null.
void MakeAlphaBitmap(const QImage& colors, const QImage& mask, QImage* dest) {
  if (!dest) return;
  if (colors.isNull()) {
    *dest = QImage();
    return;
  }
  // Reading through pixel() and ignoring alpha is what a switch to 24 bits per pixel
  // does: the stored colour bytes stay, the alpha byte goes.
  QImage result(colors.size(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < result.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x) {
      const QRgb m = Inside(mask, x, y) ? mask.pixel(x, y) : qRgb(0, 0, 0);
      const int alpha = (qRed(m) + qGreen(m) + qBlue(m)) / 3;
      const QRgb c = colors.pixel(x, y);
      // Premultiplied: a mask grey of 128 gives alpha 128, and a red of 200 is stored as 200 * 128
      // / 255 = 100.
      line[x] = qRgba(qRed(c) * alpha / 255, qGreen(c) * alpha / 255, qBlue(c) * alpha / 255, alpha);
    }
  }
  *dest = result;
}

void DrawDotPattern(QImage* bitmap, TColor color) {
  if (!bitmap || bitmap->isNull()) return;
  const QRgb value = FromWindowsColor(color).rgb();
  // The highest band and cell index, both included by the loops. A 9 x 6 image gives 2 and 2: band
  // 0 has dots at x = 0 and 6, band 1 at x = 3.
  const int bands = (bitmap->height() - 2) / 2;
  const int cells = (bitmap->width() - 3) / 3;
  for (int c = 0; c <= bands; ++c) {
    for (int i = 0; i <= cells; ++i) {
      if ((i % 2) != (c % 2)) continue;
      for (int y = 2 * c; y <= 2 * c + 1; ++y) {
        for (int x = 3 * i; x <= 3 * i + 1; ++x) {
          if (Inside(*bitmap, x, y)) bitmap->setPixel(x, y, value);
        }
      }
    }
  }
}

}  // namespace tolvex::style
