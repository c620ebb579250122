// A rectangle given by its edges, right and bottom excluded, as the painting
// operations and the control layouts write them.
#pragma once

#include <QRect>

namespace tolvex::style {

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
};

}  // namespace tolvex::style
