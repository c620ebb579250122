// A real X server for the tests that drive windows: Xvfb on a display number it picks
// itself (-displayfd, so parallel tests never race for one), bounded in time, stopped by
// its own PID; and xdotool / ImageMagick driven on it the way a person would use it.
#pragma once

#include "support/peer_process.h"
#include "support/run_command.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

namespace tolvex::test {

class XvfbServer {
 public:
  // Starts Xvfb with one screen of that size and waits (bounded) until xdpyinfo answers.
  // Throws std::runtime_error when it does not come up.
  explicit XvfbServer(int width = 1024, int height = 768, int deadline_seconds = 300);
  const QString& Display() const { return display_; }
  // "DISPLAY=..." for the programs started on this server.
  QStringList Env() const { return {QStringLiteral("DISPLAY=") + display_}; }

  // xdotool with the arguments, bounded in time.
  CommandResult XDoTool(const QStringList& args, int timeout_ms = 15000) const;
  // The first visible window whose name matches the regular expression, waited for up to
  // timeout_ms; empty when none appeared.
  QString WaitForWindow(const QString& name_regex, int timeout_ms = 30000) const;
  // Whether a visible window of that name exists now.
  bool HasWindow(const QString& name_regex) const;
  // The window's position and size on the screen; empty when it is unknown.
  QRect Geometry(const QString& window) const;
  // Moves the pointer to the screen point and clicks the left button.
  bool Click(QPoint screen_point) const;
  // Types the text with a pause between characters; characters outside the keymap are
  // bound to spare keys first (xmodmap), so a busy window loses none of them.
  bool Type(const QString& text) const;
  bool Key(const QString& key) const;
  // The whole screen as a PNG file.
  bool Screenshot(const QString& path) const;
  // Ends the server now: its clients lose their connection.
  void Stop() { server_.reset(); }

 private:
  void BindToSpareKeys(const QString& text) const;

  std::unique_ptr<PeerProcess> server_;
  QString display_;
};

}  // namespace tolvex::test
