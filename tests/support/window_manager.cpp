/*
 * Starts openbox on a test's X server, waits until it has announced itself there, and reports the
 * focused window through xdotool. It keeps a reference to the server, which must outlive it.
 */
#include "support/window_manager.h"

#include "support/run_command.h"

#include <QThread>

#include <stdexcept>

namespace tolvex::test {

WindowManager::WindowManager(const XvfbServer& x) : x_(x) {
  // env sets DISPLAY for openbox alone and then becomes openbox, so Running() below speaks of the
  // window manager itself.
  process_ = std::make_unique<PeerProcess>(QStringLiteral("env"),
                                           x.Env() << QStringLiteral("openbox") << QStringLiteral("--sm-disable"), 600);
  // A window manager that runs announces itself on the root window.
  for (int i = 0; i < 100; ++i) {
    const CommandResult check = RunCommand(
        {QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, 5000, x.Env());
    // xprop exits with 0 also when the property is missing, so its text has to be checked too.
    if (check.exit_code == 0 && check.output.contains("window id")) return;
    if (!process_->Running()) break;
    QThread::msleep(100);
  }
  throw std::runtime_error("openbox did not start on " + x.Display().toStdString());
}

QString WindowManager::ActiveWindow() const {
  const CommandResult active = x_.XDoTool({QStringLiteral("getactivewindow")}, 5000);
  return active.exit_code == 0 ? QString::fromLatin1(active.output.trimmed()) : QString();
}

}  // namespace tolvex::test
