// Where a screen point falls on a borderless window: the drag band under the top edge,
// the resize edges at the right and bottom, or plain client area.
#pragma once

#include <QPoint>
#include <QRect>

namespace tolvex::forms {

// The answers (the window system's hit-test codes, kept for readable traces and tables).
enum THitTest : int {
  HTNOWHERE = 0,
  HTCLIENT = 1,
  HTCAPTION = 2,
  HTRIGHT = 11,
  HTBOTTOM = 15,
  HTBOTTOMRIGHT = 17,
};

// The answer for `point` (screen coordinates, signed: monitors left of or above the
// primary one give negative values) on a window at `frame` (screen position and size).
// `base` is what the plain window would answer; only HTCLIENT is ever changed:
// - Top + 1 < y < Top + caption_height and Left + 1 < x: HTCAPTION (the outermost row
//   and column stay client area);
// - then, when `sizeable` and not `maximised`: the last 2 rows HTBOTTOM, the last 2
//   columns HTRIGHT (winning over the bottom), the 10 x 10 corner HTBOTTOMRIGHT.
// The left and top edges never resize. Pure; no window is needed.
int PopupHitTest(QPoint point, const QRect& frame, int caption_height, bool sizeable, bool maximised,
                 int base = HTCLIENT);

}  // namespace tolvex::forms
