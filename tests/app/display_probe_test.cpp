// Whether the dialog action finds a display: a real X server (Xvfb) and a listening
// Wayland socket answer; missing, malformed and dead ones do not; a platform that needs
// no display server is taken as it is.
#include "app/display_probe.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"
#include "support/xvfb_server.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

namespace tolvex::app {
namespace {

using test::EnvGuard;

// A Unix socket that accepts connections at `path` while the object lives.
class ListeningSocket {
 public:
  explicit ListeningSocket(const QByteArray& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    ok_ =
        fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 && listen(fd_, 4) == 0;
  }
  ~ListeningSocket() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return ok_; }

 private:
  int fd_ = -1;
  bool ok_ = false;
};

TEST(DisplayProbe, OnlyADisplayThatAnswersCounts) {
  const test::XvfbServer x;
  EXPECT_TRUE(CanConnectX11(x.Display().toLatin1()));
  for (const char* dead : {"", "   ", ":4711", "nonsense", "unix:9999.0"}) {
    EXPECT_FALSE(CanConnectX11(QByteArray(dead))) << dead;
  }

  test::TempDir dir;
  const ListeningSocket compositor(dir.File(QStringLiteral("wayland-7")).toLocal8Bit());
  ASSERT_TRUE(compositor.ok());
  EXPECT_TRUE(CanConnectWayland(dir.File(QStringLiteral("wayland-7")).toLocal8Bit()));
  {
    EnvGuard runtime("XDG_RUNTIME_DIR", dir.Path().toStdString());
    EXPECT_TRUE(CanConnectWayland("wayland-7"));
    EXPECT_FALSE(CanConnectWayland("wayland-8"));
  }
  EXPECT_FALSE(CanConnectWayland(""));
  EXPECT_FALSE(CanConnectWayland(QByteArray(200, 'x')));  // longer than a socket path can be
}

TEST(DisplayProbe, ChoosesThePlatformOrSaysWhyThereIsNone) {
  const test::XvfbServer x;
  struct Case {
    const char* platform;
    std::string display;
    bool usable;
    const char* chosen;
  };
  const Case cases[] = {
      {"offscreen", "", true, "offscreen"},  // needs no display server
      {"", x.Display().toStdString(), true, "xcb"},
      {"xcb", x.Display().toStdString(), true, "xcb"},
      {"", ":4711", false, ""},
      {"xcb", "", false, ""},
  };
  for (const Case& c : cases) {
    EnvGuard platform("QT_QPA_PLATFORM", c.platform);
    EnvGuard display("DISPLAY", c.display);
    EnvGuard wayland("WAYLAND_DISPLAY", "");
    const TDisplayProbe probe = ProbeDisplay();
    EXPECT_EQ(probe.usable, c.usable) << c.platform << " " << c.display;
    EXPECT_EQ(probe.platform, QString::fromLatin1(c.chosen)) << c.platform << " " << c.display;
    EXPECT_EQ(probe.reason.isEmpty(), c.usable);
  }
}

}  // namespace
}  // namespace tolvex::app
