// Whether the dialog action has a display to open. Qt aborts the process when its window
// system cannot be reached, so the entry asks first and skips the dialog without one.
#pragma once

#include <QByteArray>
#include <QString>

namespace tolvex::app {

// What the probe found.
struct TDisplayProbe {
  bool usable = false;
  QString platform;  // the Qt platform to ask for ("xcb", "wayland", or what QT_QPA_PLATFORM names)
  QString reason;    // why nothing is usable (for the trace line)
};

// X11: a full connection (with authorisation) to `display` succeeds within `timeout_ms`
// (a remote display that does not answer counts as unusable; the probe thread is then
// left to end on its own).
bool CanConnectX11(const QByteArray& display, int timeout_ms = 3000);
// Wayland: the compositor's socket (`name` is a path, or a name in XDG_RUNTIME_DIR)
// accepts a connection.
bool CanConnectWayland(const QByteArray& name);

// A platform that QT_QPA_PLATFORM names explicitly and that needs no display server
// (offscreen, minimal, vnc, ...) is usable as it is. Otherwise X11 through DISPLAY is
// tried first, then Wayland through WAYLAND_DISPLAY when Qt has its Wayland plugin.
TDisplayProbe ProbeDisplay();

}  // namespace tolvex::app
