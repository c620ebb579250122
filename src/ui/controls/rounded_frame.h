// The thin rounded frame of the flat button and the edit box: the face filled, a one-pixel
// border, and the corners softened pixel by pixel.
#pragma once

#include <QImage>

namespace tolvex::controls {

// Fills the image with `face`, draws the outline (the 2 x 2 rounded rectangle of the whole
// image) in `border`, then applies SmoothPixel to the eight pixels (0, 0), (W-1, 0),
// (0, H-1), (W-1, H-1), (1, 1), (W-2, 1), (1, H-2), (W-2, H-2), in that order. A null
// image is left alone.
void DrawRoundedFrame(QImage* image, const QColor& border, const QColor& face);

}  // namespace tolvex::controls
