/*
 * Finds out whether a window system answers by really connecting to it, and which Qt platform
 * fits. ProbeDisplay narrows the candidates by QT_QPA_PLATFORM, then tries X11 and Wayland in
 * turn; the first success ends the search, and a failure leaves a reason for the log.
 */
#include "app/display_probe.h"

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

namespace tolvex::app {

bool CanConnectX11(const QByteArray& display, int timeout_ms) {
  if (display.trimmed().isEmpty()) return false;
  // xcb_connect blocks while a remote host does not answer: it runs on a thread of its own.
  auto probe = std::make_shared<std::promise<bool>>();
  std::future<bool> answer = probe->get_future();
  // The thread may outlive this call after a timeout, so it captures the shared promise and the
  // display name by value; references would dangle.
  std::thread([probe, display] {
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    // xcb_connect reports failure through a connection in an error state, not by null, and that
    // object must still be disconnected to free it.
    const bool ok = connection != nullptr && xcb_connection_has_error(connection) == 0;
    if (connection != nullptr) xcb_disconnect(connection);
    probe->set_value(ok);
  }).detach();
  // A future taken from a promise does not block when destroyed, so returning here really leaves
  // the thread behind.
  if (answer.wait_for(std::chrono::milliseconds(timeout_ms)) != std::future_status::ready) return false;
  return answer.get();
}

bool CanConnectWayland(const QByteArray& name) {
  if (name.isEmpty()) return false;
  QByteArray path = name;
  // A bare name is joined to the runtime folder: "wayland-0" in /run/user/1000 becomes
  // /run/user/1000/wayland-0.
  if (!name.startsWith('/')) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return false;
    path = runtime + '/' + name;
  }
  sockaddr_un address{};
  // Refusing a path as long as the array keeps room for the final NUL, which the zeroed address
  // already supplies.
  if (static_cast<size_t>(path.size()) >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return ok;
}

namespace {

bool HasWaylandPlugin() {
  const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
  return !platforms.entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty();
}

}  // namespace

TDisplayProbe ProbeDisplay() {
  TDisplayProbe result;
  const QString explicit_platform = QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM")).trimmed();
  // Only the first entry counts, without its options: "wayland;xcb" gives "wayland" and
  // "vnc:size=800x600" gives "vnc".
  const QString first = explicit_platform.section(u';', 0, 0).section(u':', 0, 0);
  const bool wants_x11 = first.isEmpty() || first == u"xcb";
  const bool wants_wayland = first.isEmpty() || first.startsWith(u"wayland");
  if (!first.isEmpty() && !wants_x11 && !wants_wayland) {
    result.usable = true;
    // The full text is passed on, so options and later entries reach Qt.
    result.platform = explicit_platform;
    return result;
  }
  if (wants_x11 && CanConnectX11(qgetenv("DISPLAY"))) {
    result.usable = true;
    result.platform = QStringLiteral("xcb");
    return result;
  }
  if (wants_wayland && CanConnectWayland(qgetenv("WAYLAND_DISPLAY"))) {
    // Checked only after the compositor answered, so the reason can tell a missing plugin from a
    // missing display.
    if (HasWaylandPlugin()) {
      result.usable = true;
      result.platform = QStringLiteral("wayland");
      return result;
    }
    result.reason = QStringLiteral("a Wayland display is there but Qt has no Wayland support installed");
    return result;
  }
  result.reason = QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY names a display that answers");
  return result;
}

}  // namespace tolvex::app
