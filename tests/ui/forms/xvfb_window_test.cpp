// The controls on a real X server: a borderless window is driven with xdotool (typing,
// a click on the check box, Enter) and photographed with ImageMagick.
#include "support/peer_process.h"
#include "support/temp_dir.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QImage>

namespace tolvex::forms {
namespace {

using tolvex::test::PeerProcess;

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
  const tolvex::test::XvfbServer x(800, 600);
  PeerProcess window("env", {"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb", CONTROLS_WINDOW_FIXTURE}, 90);
  const QByteArray ready = WaitForLine(window.process(), "ready", 20000);
  ASSERT_FALSE(ready.isEmpty()) << window.process().readAllStandardError().toStdString();
  const QList<QByteArray> fields = ready.trimmed().split(' ');
  ASSERT_EQ(fields.size(), 4);
  const int left = fields[1].toInt();
  const int top = fields[2].toInt();
  EXPECT_EQ(fields[3], "1") << "the window did not become active";

  const QString id = x.WaitForWindow(QStringLiteral("^Tolvex controls$"));
  ASSERT_FALSE(id.isEmpty());
  ASSERT_EQ(x.XDoTool({"windowfocus", "--sync", id}).exit_code, 0);

  // The painted window: the Send button in the blue of its preset, the frame dark.
  tolvex::test::TempDir dir;
  const QString shot = dir.File("screen.png");
  ASSERT_TRUE(x.Screenshot(shot));
  const QImage screen(shot);
  ASSERT_FALSE(screen.isNull());
  const QColor default_face = screen.pixelColor(left + 1 + 170 + 5, top + 40 + 100 + 5);
  EXPECT_EQ(default_face, QColor(0xFF, 0xFF, 0xFF)) << "a default button idles on the inversed face";
  EXPECT_EQ(screen.pixelColor(left + 1 + 170 + 50, top + 40 + 100), QColor(0x02, 0x65, 0x97));  // its border
  EXPECT_EQ(screen.pixelColor(left, top + 100), QColor(0x59, 0x59, 0x59)) << "the one-pixel frame";

  // Typing goes to the edit box, a click on the check box's picture toggles it, Enter sends.
  ASSERT_TRUE(x.Type(QStringLiteral("hello")));
  const int box_x = left + 1 + 20 + 8;
  const int box_y = top + 40 + 10 + 34 + 10 + 15;
  ASSERT_TRUE(x.Click(QPoint(box_x, box_y)));
  ASSERT_TRUE(x.Key(QStringLiteral("Return")));
  const QByteArray sent = WaitForLine(window.process(), "send", 10000);
  EXPECT_EQ(sent.trimmed(), "send hello 1");
  EXPECT_TRUE(window.process().waitForFinished(10000));
  EXPECT_EQ(window.process().exitCode(), 0);
}

}  // namespace
}  // namespace tolvex::forms
