// The visible sign of the keyboard focus for controls that draw none themselves: the frame
// drawn around a text box takes the skin's accent colour while the box has the focus.
#pragma once

#include "ui/controls/style/windows_color.h"

#include <QWidget>

namespace tolvex::controls {

class TShape;

// The accent colour a focused control's frame or outline is drawn in (the pressed blue of
// the general button preset: at least 4.5 : 1 against the white face).
style::TColor FocusAccentColor();

// While `box` has the focus, `frame` (the shape drawn around it) has the accent colour;
// otherwise the colour it had when this was called.
void ShowFocusOnFrame(QWidget* box, TShape* frame);

}  // namespace tolvex::controls
