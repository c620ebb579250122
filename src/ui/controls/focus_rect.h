// The dotted focus frame the controls draw around a focused caption or face.
#pragma once

#include <QImage>
#include <QRect>

namespace tolvex::controls {

// Inverts every second pixel of the rectangle's outline (rect's right and bottom edges
// excluded, as a frame drawn inside it), so the frame shows on any face; drawing it twice
// restores the image. An empty rectangle or a null image draws nothing.
void DrawFocusRect(QImage* image, const QRect& rect);

}  // namespace tolvex::controls
