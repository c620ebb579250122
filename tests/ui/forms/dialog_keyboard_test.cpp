// The report dialog used with the keyboard on a real X server under a real window manager
// (openbox), with xdotool as the person: typing meant for another window presses nothing,
// Tab and Shift+Tab cycle through the controls in visual order, the link opens with Enter
// and the message box closes with Enter on its close button.
#include "support/peer_process.h"
#include "support/registry_fixture.h"
#include "support/temp_dir.h"
#include "support/window_manager.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

namespace tolvex::forms {
namespace {

using test::PeerProcess;

const QString kDialogTitle = QStringLiteral("^Application terminated$");
// Longer than the protection time: a person who reads before acting.
constexpr int kReadingPauseMs = 1500;

// The dialog fixture's output lines as they come.
class FixtureLines {
 public:
  explicit FixtureLines(QProcess& process) : process_(process) {}
  QList<QByteArray> Lines() {
    process_.waitForReadyRead(20);
    seen_ += process_.readAllStandardOutput();
    QList<QByteArray> lines = seen_.split('\n');
    lines.removeLast();  // an unfinished line
    return lines;
  }
  bool Has(const QByteArray& prefix) {
    for (const QByteArray& line : Lines())
      if (line.startsWith(prefix)) return true;
    return false;
  }
  bool WaitFor(const QByteArray& prefix, int timeout_ms = 20000) {
    const QDeadlineTimer deadline(timeout_ms);
    while (!deadline.hasExpired()) {
      if (Has(prefix)) return true;
      if (process_.state() == QProcess::NotRunning && !Has(prefix)) return false;
    }
    return Has(prefix);
  }
  // The controls the focus went to, in order.
  QStringList Focus() {
    QStringList names;
    for (const QByteArray& line : Lines())
      if (line.startsWith("focus ")) names << QString::fromUtf8(line.mid(6));
    return names;
  }

 private:
  QProcess& process_;
  QByteArray seen_;
};

class DialogKeyboardTest : public testing::Test {
 protected:
  DialogKeyboardTest() : x_(1280, 900), wm_(x_) {
    // The support link leads through a made-up redirect address; with no browser on the
    // PATH the fixture's stand-in handler gets it.
    test::WriteFileBytes(dir_.File(QStringLiteral("hklm.reg")),
                         test::LoggingOnRegistryText(
                             {{QStringLiteral("LinkRedirect"), QStringLiteral("https://links.example.invalid/?%s")}}));
  }

  std::unique_ptr<PeerProcess> StartDialog() {
    return std::make_unique<PeerProcess>(
        QStringLiteral("env"),
        x_.Env() << QStringLiteral("QT_QPA_PLATFORM=xcb") << QStringLiteral("LANG=en_US.UTF-8")
                 << QStringLiteral("LC_ALL=") << "NORVA_HKLM_FILE=" + dir_.File(QStringLiteral("hklm.reg"))
                 << "NORVA_LOG_FILE=" + dir_.File(QStringLiteral("trace.log")) << "PATH=" + dir_.Path()
                 << QStringLiteral(DIALOG_WINDOW_FIXTURE) << QStringLiteral(TOLVEX_PRODUCT_DIR),
        120);
  }
  // Presses the key and gives back where the focus went.
  QString FocusAfter(FixtureLines& out, const QString& key) {
    const qsizetype before = out.Focus().size();
    EXPECT_TRUE(x_.Key(key));
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
      const QStringList focus = out.Focus();
      if (focus.size() > before) return focus.last();
    }
    return QStringLiteral("(no move)");
  }

  test::TempDir dir_;
  test::XvfbServer x_;
  test::WindowManager wm_;
};

TEST_F(DialogKeyboardTest, TypingMeantForAnotherWindowSendsNothingAndADeliberateReturnSends) {
  // The person is typing in another window when the dialog comes up.
  PeerProcess editor(QStringLiteral("env"),
                     x_.Env() << QStringLiteral("QT_QPA_PLATFORM=xcb") << QStringLiteral(CONTROLS_WINDOW_FIXTURE), 120);
  FixtureLines editor_out(editor.process());
  ASSERT_TRUE(editor_out.WaitFor("ready")) << editor.process().readAllStandardError().toStdString();
  const QString editor_window = x_.WaitForWindow(QStringLiteral("^Tolvex controls$"));
  ASSERT_FALSE(editor_window.isEmpty());
  ASSERT_EQ(x_.XDoTool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor_window}).exit_code, 0);

  auto dialog = StartDialog();
  FixtureLines out(dialog->process());
  const QDeadlineTimer deadline(30000);
  // Words and spaces (no Return yet: the editor would take it as its own Enter).
  while (!out.Has("ready") && !deadline.hasExpired()) ASSERT_TRUE(x_.Type(QStringLiteral("so the fox ")));
  ASSERT_TRUE(out.Has("ready")) << dialog->process().readAllStandardError().toStdString();
  // The sentence goes on, with spaces and Returns, as the dialog takes the keyboard.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(x_.Type(QStringLiteral("and then more words ")));
    ASSERT_TRUE(x_.Key(QStringLiteral("Return")));
  }
  EXPECT_FALSE(out.Has("send")) << "typing meant for another window sent the report";
  const QString dialog_window = x_.WaitForWindow(kDialogTitle, 5000);
  ASSERT_FALSE(dialog_window.isEmpty());
  EXPECT_EQ(wm_.ActiveWindow(), dialog_window) << "the dialog took the keyboard while the person typed";
  EXPECT_EQ(out.Focus().value(0), QStringLiteral("btnEMSend")) << "Send now has the focus";
  EXPECT_TRUE(dialog->Running());
  EXPECT_TRUE(x_.HasWindow(kDialogTitle));

  // A Return after a pause is the person's own.
  QThread::msleep(kReadingPauseMs);
  ASSERT_TRUE(x_.Key(QStringLiteral("Return")));
  ASSERT_TRUE(out.WaitFor("send"));
  // The success box: its close button is reached with Tab and pressed with Enter.
  const QDeadlineTimer box_deadline(20000);
  QString box;
  while (!box_deadline.hasExpired() && (box.isEmpty() || box == dialog_window)) box = wm_.ActiveWindow();
  ASSERT_FALSE(box.isEmpty());
  ASSERT_NE(box, dialog_window);
  QThread::msleep(kReadingPauseMs);
  EXPECT_EQ(FocusAfter(out, QStringLiteral("Tab")), QStringLiteral("sbClose"));
  ASSERT_TRUE(x_.Key(QStringLiteral("Return")));
  EXPECT_TRUE(out.WaitFor("closed"));
  EXPECT_TRUE(dialog->process().waitForFinished(10000));
}

TEST_F(DialogKeyboardTest, TabCyclesInVisualOrderAndEnterOpensTheLink) {
  auto dialog = StartDialog();
  FixtureLines out(dialog->process());
  ASSERT_TRUE(out.WaitFor("ready")) << dialog->process().readAllStandardError().toStdString();
  const QString window = x_.WaitForWindow(kDialogTitle);
  ASSERT_FALSE(window.isEmpty());
  ASSERT_EQ(x_.XDoTool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}).exit_code, 0);
  QThread::msleep(kReadingPauseMs);

  // From "Send now": the close button in the caption band, the e-mail box, the
  // description, the support link, "Send now" again.
  const QStringList cycle{QStringLiteral("sbClose"), QStringLiteral("txtEMEmail"), QStringLiteral("txtEMMessage"),
                          QStringLiteral("reText3"), QStringLiteral("btnEMSend")};
  QStringList forward;
  for (int i = 0; i < cycle.size(); ++i) forward << FocusAfter(out, QStringLiteral("Tab"));
  EXPECT_EQ(forward, cycle);
  QStringList backward;
  for (int i = 0; i < cycle.size(); ++i) backward << FocusAfter(out, QStringLiteral("shift+Tab"));
  const QStringList reversed{QStringLiteral("reText3"), QStringLiteral("txtEMMessage"), QStringLiteral("txtEMEmail"),
                             QStringLiteral("sbClose"), QStringLiteral("btnEMSend")};
  EXPECT_EQ(backward, reversed);
  std::printf("tab cycle: %s\n", qPrintable(forward.join(QStringLiteral(" -> "))));

  // Enter and Space on the link open it; neither presses "Send now".
  ASSERT_EQ(FocusAfter(out, QStringLiteral("shift+Tab")), QStringLiteral("reText3"));
  ASSERT_TRUE(x_.Key(QStringLiteral("Return")));
  ASSERT_TRUE(out.WaitFor("open ", 5000));
  ASSERT_TRUE(x_.Key(QStringLiteral("space")));
  QThread::msleep(500);
  int opened = 0;
  for (const QByteArray& line : out.Lines()) opened += line.startsWith("open ") ? 1 : 0;
  EXPECT_EQ(opened, 2);
  EXPECT_FALSE(out.Has("send"));
  // In the e-mail box Enter presses the default button, as before.
  ASSERT_EQ(FocusAfter(out, QStringLiteral("shift+Tab")), QStringLiteral("txtEMMessage"));
  ASSERT_EQ(FocusAfter(out, QStringLiteral("shift+Tab")), QStringLiteral("txtEMEmail"));
  ASSERT_TRUE(x_.Key(QStringLiteral("Return")));
  EXPECT_TRUE(out.WaitFor("send"));
}

}  // namespace
}  // namespace tolvex::forms
