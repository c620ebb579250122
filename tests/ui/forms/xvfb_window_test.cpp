// The controls on a real X server: a borderless window is driven with xdotool (typing,
// a click on the check box, Enter) and photographed with ImageMagick.
#include "support/peer_process.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QThread>

namespace tolvex::forms {
namespace {

using tolvex::test::PeerProcess;
using tolvex::test::RunCommand;

// A display number with no server and no lock file.
int FreeDisplay() {
  for (int n = 91; n < 400; ++n) {
    if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) &&
        !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
      return n;
    }
  }
  return -1;
}

// Reads the peer's output until a line starts with `prefix`; empty after the deadline.
QByteArray WaitForLine(QProcess& process, const QByteArray& prefix, int timeout_ms) {
  const QDeadlineTimer deadline(timeout_ms);
  QByteArray seen;
  while (!deadline.hasExpired()) {
    process.waitForReadyRead(100);
    seen += process.readAllStandardOutput();
    for (const QByteArray& line : seen.split('\n')) {
      if (line.startsWith(prefix)) return line;
    }
    if (process.state() == QProcess::NotRunning) break;
  }
  return QByteArray();
}

TEST(XvfbWindowTest, ControlsTakeTypingClicksAndEnterOnARealXServer) {
  const int display_number = FreeDisplay();
  ASSERT_GT(display_number, 0);
  const QString display = QStringLiteral(":%1").arg(display_number);
  PeerProcess xvfb("Xvfb", {display, "-screen", "0", "800x600x24", "-nolisten", "tcp"}, 120);
  const QStringList env{"DISPLAY=" + display};
  bool up = false;
  for (int i = 0; i < 100 && !up; ++i) {
    up = RunCommand({"xdpyinfo"}, 5000, env).exit_code == 0;
    if (!up) QThread::msleep(100);
  }
  ASSERT_TRUE(up) << "Xvfb did not come up on " << display.toStdString();

  PeerProcess window("env", {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", CONTROLS_WINDOW_FIXTURE}, 90);
  const QByteArray ready = WaitForLine(window.process(), "ready", 20000);
  ASSERT_FALSE(ready.isEmpty()) << window.process().readAllStandardError().toStdString();
  const QList<QByteArray> fields = ready.trimmed().split(' ');
  ASSERT_EQ(fields.size(), 4);
  const int left = fields[1].toInt();
  const int top = fields[2].toInt();
  EXPECT_EQ(fields[3], "1") << "the window did not become active";

  const auto xdotool = [&](const QStringList& args) { return RunCommand(QStringList{"xdotool"} + args, 10000, env); };
  const auto found = xdotool({"search", "--sync", "--onlyvisible", "--name", "^Tolvex controls$"});
  ASSERT_EQ(found.exit_code, 0) << found.output.toStdString();
  const QString id = QString::fromLatin1(found.output.trimmed().split('\n').first());
  ASSERT_EQ(xdotool({"windowfocus", "--sync", id}).exit_code, 0);

  // The painted window: the Send button in the blue of its preset, the frame dark.
  tolvex::test::TempDir dir;
  const QString shot = dir.File("screen.png");
  ASSERT_EQ(RunCommand({"import", "-window", "root", shot}, 20000, env).exit_code, 0);
  const QImage screen(shot);
  ASSERT_FALSE(screen.isNull());
  const QColor default_face = screen.pixelColor(left + 1 + 170 + 5, top + 40 + 100 + 5);
  EXPECT_EQ(default_face, QColor(0xFF, 0xFF, 0xFF)) << "a default button idles on the inversed face";
  EXPECT_EQ(screen.pixelColor(left + 1 + 170 + 50, top + 40 + 100), QColor(0x02, 0x65, 0x97));  // its border
  EXPECT_EQ(screen.pixelColor(left, top + 100), QColor(0x59, 0x59, 0x59)) << "the one-pixel frame";

  // Typing goes to the edit box, a click on the check box's picture toggles it, Enter sends.
  ASSERT_EQ(xdotool({"type", "--delay", "40", "hello"}).exit_code, 0);
  const int box_x = left + 1 + 20 + 8;
  const int box_y = top + 40 + 10 + 34 + 10 + 15;
  ASSERT_EQ(xdotool({"mousemove", "--sync", QString::number(box_x), QString::number(box_y)}).exit_code, 0);
  ASSERT_EQ(xdotool({"click", "1"}).exit_code, 0);
  ASSERT_EQ(xdotool({"key", "Return"}).exit_code, 0);
  const QByteArray sent = WaitForLine(window.process(), "send", 10000);
  EXPECT_EQ(sent.trimmed(), "send hello 1");
  EXPECT_TRUE(window.process().waitForFinished(10000));
  EXPECT_EQ(window.process().exitCode(), 0);
}

}  // namespace
}  // namespace tolvex::forms
