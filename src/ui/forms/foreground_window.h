// Bringing a top-level window to the front and giving it the keyboard.
#pragma once

#include <QPointer>
#include <QWidget>

namespace tolvex::forms {

// Restores the window when it is minimised; returns true at once when it already is the
// active window. Otherwise raises it and asks the window system to activate it, then
// listens (in a local event loop, at most `wait_ms`) for the window's activation event,
// and returns whether the window is now active. A null or hidden window gives false.
//
// `attach_input` is accepted for callers written against the input-attaching variant; on
// X11 and Wayland there is no input attaching and no foreground-lock time-out to lift,
// so raising and requesting activation is all there is (a window manager may still
// refuse focus stealing; the answer then is false).
bool ForceForegroundWindow(QWidget* window, bool attach_input, int wait_ms = 500);

}  // namespace tolvex::forms
