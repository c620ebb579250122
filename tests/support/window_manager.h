// A real window manager (openbox) on a test's X server, for the tests where focus and
// activation matter: it decides which window gets the keyboard, as on a desktop. Started
// bounded in time, stopped by its own PID.
#pragma once

#include "support/peer_process.h"
#include "support/xvfb_server.h"

#include <memory>

namespace tolvex::test {

class WindowManager {
 public:
  // Starts openbox on the server and waits (bounded) until it manages the screen. Throws
  // std::runtime_error when it does not come up.
  explicit WindowManager(const XvfbServer& x);
  // The window that has the keyboard focus now (xdotool's id), empty when none.
  QString ActiveWindow() const;

 private:
  const XvfbServer& x_;
  std::unique_ptr<PeerProcess> process_;
};

}  // namespace tolvex::test
