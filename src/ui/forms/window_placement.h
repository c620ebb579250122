// Where a window goes on the screen: centred over what it belongs to, but always inside the
// available area, so its caption band (the only handle of a borderless window) and its
// buttons stay reachable even when the window is larger than the screen at a high scale.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tolvex::forms {

// The top-left corner for a window of `size` centred on `centre`, moved inside `area`.
// A window larger than the area keeps its top-left corner on the area's (the caption band
// and the left edge stay visible; the rest can be moved into view by the band).
QPoint PlaceInside(const QRect& area, const QSize& size, QPoint centre);

// Moves `window` (its frame) centred on `centre` and inside the available area of the
// screen that holds the centre (else the window's own, else the primary screen).
void PlaceWindow(QWidget* window, QPoint centre);

}  // namespace tolvex::forms
