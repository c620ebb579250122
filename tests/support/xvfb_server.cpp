#include "support/xvfb_server.h"

#include <QDeadlineTimer>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <stdexcept>

namespace tolvex::test {

XvfbServer::XvfbServer(int width, int height, int deadline_seconds) {
  // -noreset: an X server resets when its last client leaves and refuses connections for
  // a moment meanwhile; a test that connects twice in a row (a probe, then the program)
  // would otherwise see a display that is there fail now and then.
  server_ = std::make_unique<PeerProcess>(
      QStringLiteral("Xvfb"),
      QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("%1x%2x24").arg(width).arg(height), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                  QStringLiteral("-noreset")},
      deadline_seconds);
  // Xvfb writes the display number it took once it listens.
  const QDeadlineTimer deadline(20000);
  QByteArray number;
  while (!deadline.hasExpired() && !number.contains('\n')) {
    server_->process().waitForReadyRead(100);
    number += server_->process().readAllStandardOutput();
    if (!server_->Running()) break;
  }
  if (!number.contains('\n')) throw std::runtime_error("Xvfb did not report a display");
  display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
  for (int i = 0; i < 100; ++i) {
    if (RunCommand({QStringLiteral("xdpyinfo")}, 5000, Env()).exit_code == 0) return;
    QThread::msleep(100);
  }
  throw std::runtime_error("Xvfb did not answer on " + display_.toStdString());
}

CommandResult XvfbServer::XDoTool(const QStringList& args, int timeout_ms) const {
  // xdotool reads multi-byte text in the locale's encoding.
  return RunCommand(QStringList{QStringLiteral("xdotool")} + args, timeout_ms,
                    Env() << QStringLiteral("LC_ALL=C.UTF-8"));
}

QString XvfbServer::WaitForWindow(const QString& name_regex, int timeout_ms) const {
  // A search can fail before its time is up when a window it looks at goes meanwhile
  // (another program's window closing): it is asked again until the time is up.
  const QDeadlineTimer deadline(timeout_ms);
  for (;;) {
    const CommandResult found = XDoTool({QStringLiteral("search"), QStringLiteral("--sync"),
                                         QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name_regex},
                                        static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
    const QByteArray first = found.output.trimmed().split('\n').first();
    if (found.exit_code == 0 && !first.isEmpty()) return QString::fromLatin1(first);
    if (deadline.hasExpired()) return QString();
    QThread::msleep(100);
  }
}

bool XvfbServer::HasWindow(const QString& name_regex) const {
  const CommandResult found =
      XDoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name_regex}, 5000);
  return found.exit_code == 0 && !found.output.trimmed().isEmpty();
}

QRect XvfbServer::Geometry(const QString& window) const {
  const CommandResult shell = XDoTool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, 5000);
  if (shell.exit_code != 0) return QRect();
  int x = 0, y = 0, w = 0, h = 0;
  for (const QByteArray& line : shell.output.split('\n')) {
    const QList<QByteArray> pair = line.trimmed().split('=');
    if (pair.size() != 2) continue;
    if (pair[0] == "X") x = pair[1].toInt();
    if (pair[0] == "Y") y = pair[1].toInt();
    if (pair[0] == "WIDTH") w = pair[1].toInt();
    if (pair[0] == "HEIGHT") h = pair[1].toInt();
  }
  return QRect(x, y, w, h);
}

bool XvfbServer::Click(QPoint screen_point) const {
  return XDoTool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(screen_point.x()),
                  QString::number(screen_point.y()), QStringLiteral("click"), QStringLiteral("1")})
             .exit_code == 0;
}

bool XvfbServer::Type(const QString& text) const {
  // xdotool types a character outside the keymap by binding it to a spare key and
  // unbinding it at once; a busy client that reads the key after the unbinding loses the
  // character. So every such character gets a key of its own first, for good.
  BindToSpareKeys(text);
  return XDoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text}, 60000).exit_code == 0;
}

void XvfbServer::BindToSpareKeys(const QString& text) const {
  const CommandResult table = RunCommand({QStringLiteral("xmodmap"), QStringLiteral("-pke")}, 10000, Env());
  if (table.exit_code != 0) return;  // xdotool's own binding is the fall-back
  QList<int> spare;
  QSet<QString> bound;
  for (const QByteArray& line : table.output.split('\n')) {
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.size() < 3 || words[0] != "keycode") continue;
    const int code = words[1].toInt();
    if (words.size() == 3 && code > 8) spare << code;
    for (qsizetype i = 3; i < words.size(); ++i) bound.insert(QString::fromLatin1(words[i]));
  }
  QStringList expressions;
  for (const QChar c : text) {
    if (c.unicode() < 0x7F || spare.isEmpty()) continue;
    const QString keysym = QStringLiteral("U%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    if (bound.contains(keysym)) continue;
    bound.insert(keysym);
    expressions << QStringLiteral("-e") << QStringLiteral("keycode %1 = %2").arg(spare.takeFirst()).arg(keysym);
  }
  if (!expressions.isEmpty()) RunCommand(QStringList{QStringLiteral("xmodmap")} + expressions, 10000, Env());
}

bool XvfbServer::Key(const QString& key) const { return XDoTool({QStringLiteral("key"), key}).exit_code == 0; }

bool XvfbServer::Screenshot(const QString& path) const {
  return RunCommand({QStringLiteral("import"), QStringLiteral("-window"), QStringLiteral("root"), path}, 30000, Env())
             .exit_code == 0;
}

}  // namespace tolvex::test
