// The report dialog and its message box read back through AT-SPI with pyatspi, as a
// screen reader reads them: on a real X server, a private session bus and accessibility
// bus that the test starts and stops.
#include "support/peer_process.h"
#include "support/registry_fixture.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/window_manager.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <signal.h>

namespace tolvex::forms {
namespace {

using test::PeerProcess;
using test::RunCommand;

const QString kTreeScript = QStringLiteral(TOLVEX_SOURCE_DIR "/tests/ui/forms/accessible_tree.py");
// The script picks the application by this name, so it has to be the one under which the fixture
// program appears on the accessibility bus.
const QString kApplication = QStringLiteral("dialog_window_fixture");
constexpr int kReadingPauseMs = 1500;

// Reads a process's output lines until one starts with `prefix`; empty after the deadline.
QByteArray WaitForLine(QProcess& process, QByteArray* seen, const QByteArray& prefix, int timeout_ms = 20000) {
  const QDeadlineTimer deadline(timeout_ms);
  while (!deadline.hasExpired()) {
    // Waiting in slices of 50 ms lets the loop notice the deadline and the end of the process even
    // when no output comes.
    process.waitForReadyRead(50);
    *seen += process.readAllStandardOutput();
    // The search covers everything collected so far and not just the new bytes, so a line that
    // arrived during an earlier wait with the same buffer is found at once.
    for (const QByteArray& line : seen->split('\n'))
      if (line.startsWith(prefix)) return line;
    // This comes after the reading and the search, so the last output of a process that has just
    // ended is still looked at.
    if (process.state() == QProcess::NotRunning) break;
  }
  return QByteArray();
}

// One accessible object. The tree is kept as a flat list in the script's order, with the nesting
// given by depth alone; the first entry is the root.
struct Node {
  int depth = 0;
  QString role, name, description;
  bool focusable = false, focused = false, showing = false;
  // Each relation is an object with a "type" and a list of "targets", which are compared as names.
  // Actions are plain names, and value stays empty for objects that have none.
  QJsonArray relations, actions;
  QJsonObject value;
};

// Builds a complete desktop for each test: X server, window manager, session bus and accessibility
// bus. The order matters, since each later process is given the display or the bus address of an
// earlier one.
class DialogAccessibilityTest : public testing::Test {
 protected:
  DialogAccessibilityTest() : x_(1280, 900), wm_(x_) {
    // With --nofork the daemon stays the very process that PeerProcess holds, so it can be stopped
    // with it. --print-address=1 writes the bus address to standard output, where the wait below
    // picks it up.
    bus_ = std::make_unique<PeerProcess>(
        QStringLiteral("dbus-daemon"),
        QStringList{QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")}, 300);
    QByteArray seen;
    // Env() contains this address, so it must be known before the launcher or any other client is
    // started.
    bus_address_ = QString::fromUtf8(WaitForLine(bus_->process(), &seen, "unix:").trimmed());
    // The accessibility bus comes from its launcher, announced on the session bus.
    launcher_ = std::make_unique<PeerProcess>(
        QStringLiteral("env"),
        Env() << QStringLiteral("/usr/libexec/at-spi-bus-launcher") << QStringLiteral("--launch-immediately"), 300);
    test::WriteFileBytes(dir_.File(QStringLiteral("hklm.reg")),
                         test::LoggingOnRegistryText(
                             {{QStringLiteral("LinkRedirect"), QStringLiteral("https://links.example.invalid/?%s")}}));
  }
  ~DialogAccessibilityTest() override {
    // The registry daemon was started by the accessibility bus on request: it is stopped by
    // the process id that bus gives for it.
    const test::CommandResult owner =
        RunCommand({QStringLiteral("dbus-send"), "--address=" + A11yBusAddress(), QStringLiteral("--print-reply"),
                    QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                    QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"),
                    QStringLiteral("string:org.a11y.atspi.Registry")},
                   5000);
    // The reply ends in the process id, which is therefore the last word once the white space is
    // simplified. toInt gives 0 for a word that is no number, and kill with 0 would signal the
    // test's own process group, hence the check for a positive id.
    const QList<QByteArray> words = owner.output.simplified().split(' ');
    if (owner.exit_code == 0 && words.size() >= 2 && words.last().toInt() > 0) kill(words.last().toInt(), SIGTERM);
  }

  // NAME=VALUE entries that serve in two ways: as the leading arguments of the env program, with
  // the command to run appended after them, and as the environment handed to RunCommand.
  QStringList Env() const {
    return x_.Env() << "DBUS_SESSION_BUS_ADDRESS=" + bus_address_ << QStringLiteral("NO_AT_BRIDGE=0");
  }
  // The accessibility bus is separate from the session bus, which only tells its address. The
  // literal form of the reply prints the bare string, so trimming is enough.
  QString A11yBusAddress() const {
    const test::CommandResult reply =
        RunCommand({QStringLiteral("dbus-send"), QStringLiteral("--session"), QStringLiteral("--print-reply=literal"),
                    QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                    QStringLiteral("org.a11y.Bus.GetAddress")},
                   5000, Env());
    return QString::fromUtf8(reply.output.trimmed());
  }

  std::unique_ptr<PeerProcess> StartDialog(int send_ms) {
    // Qt offers its accessibility tree even if no screen reader has announced itself, because of
    // the ALWAYS_ON variable. The empty LC_ALL leaves the choice of language to LANG, on which the
    // English texts below depend. PATH names just the temporary folder, so the dialog finds no
    // program of the machine by name; env searches that same PATH, so the fixture must be given as
    // a path.
    return std::make_unique<PeerProcess>(QStringLiteral("env"),
                                         Env() << QStringLiteral("QT_QPA_PLATFORM=xcb")
                                               << QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")
                                               << QStringLiteral("LANG=en_US.UTF-8") << QStringLiteral("LC_ALL=")
                                               << "NORVA_HKLM_FILE=" + dir_.File(QStringLiteral("hklm.reg"))
                                               << "NORVA_LOG_FILE=" + dir_.File(QStringLiteral("trace.log"))
                                               << "PATH=" + dir_.Path() << QStringLiteral(DIALOG_WINDOW_FIXTURE)
                                               << QStringLiteral(TOLVEX_PRODUCT_DIR) << QString::number(send_ms),
                                         120);
  }

  // The application's tree as pyatspi reads it.
  std::vector<Node> Tree() {
    // Each call runs the script anew and returns a snapshot; nodes from an earlier call do not
    // follow the dialog.
    const test::CommandResult result = RunCommand(
        {QStringLiteral("/usr/bin/python3"), kTreeScript, QStringLiteral("tree"), kApplication}, 60000, Env());
    EXPECT_EQ(result.exit_code, 0) << result.output.toStdString();
    std::vector<Node> nodes;
    // Whatever is printed before the first bracket, such as a warning, is cut off. If the output
    // holds no JSON array the list is empty, which the callers have to check.
    const QByteArray json = result.output.mid(result.output.indexOf('['));
    for (const QJsonValue value : QJsonDocument::fromJson(json).array()) {
      const QJsonObject o = value.toObject();
      // The values are matched to the fields by position, so this order must stay that of the
      // declarations in Node.
      nodes.push_back({o[QStringLiteral("depth")].toInt(), o[QStringLiteral("role")].toString(),
                       o[QStringLiteral("name")].toString(), o[QStringLiteral("description")].toString(),
                       o[QStringLiteral("focusable")].toBool(), o[QStringLiteral("focused")].toBool(),
                       o[QStringLiteral("showing")].toBool(), o[QStringLiteral("relations")].toArray(),
                       o[QStringLiteral("actions")].toArray(), o[QStringLiteral("value")].toObject()});
    }
    return nodes;
  }
  // Gives the first showing node in tree order, or null. The empty default matches every name. The
  // pointer refers into the caller's vector and is lost when that vector is assigned again.
  static const Node* Find(const std::vector<Node>& tree, const QString& role, const QString& name_start = QString()) {
    for (const Node& node : tree)
      if (node.role == role && node.showing && node.name.startsWith(name_start)) return &node;
    return nullptr;
  }
  static bool Related(const Node& node, const QString& type, const QString& target_start) {
    for (const QJsonValue relation : node.relations) {
      if (relation[QStringLiteral("type")].toString() != type) continue;
      for (const QJsonValue target : relation[QStringLiteral("targets")].toArray())
        if (target.toString().startsWith(target_start)) return true;
    }
    return false;
  }
  // The tree in short, for the record: role 'name' [focusable, focused] relations.
  static void Print(const char* title, const std::vector<Node>& tree) {
    std::printf("%s\n", title);
    for (const Node& node : tree) {
      // Hidden nodes are left out unless they can take the focus; nameless panels that cannot are
      // mere containers and are dropped too.
      if (!node.showing && !node.focusable) continue;
      if (node.name.isEmpty() && !node.focusable && node.role == QLatin1String("panel")) continue;
      QString line =
          QString(node.depth * 2, u' ') + node.role + QStringLiteral(" '") + node.name.left(48) + QLatin1Char('\'');
      if (!node.description.isEmpty()) line += QStringLiteral(" desc='") + node.description.left(48) + u'\'';
      if (node.focusable) line += node.focused ? QStringLiteral(" [focused]") : QStringLiteral(" [focusable]");
      for (const QJsonValue relation : node.relations) line += u' ' + relation[QStringLiteral("type")].toString();
      if (!node.actions.isEmpty()) line += QStringLiteral(" action=") + node.actions[0].toString();
      if (!node.value.isEmpty())
        line += QStringLiteral(" value=%1 (%2..%3)")
                    .arg(node.value[QStringLiteral("current")].toDouble())
                    .arg(node.value[QStringLiteral("minimum")].toDouble())
                    .arg(node.value[QStringLiteral("maximum")].toDouble());
      std::printf("  %s\n", qPrintable(line));
    }
  }
  // A name of blanks counts as none, since a screen reader would have nothing to say for it.
  // Hidden nodes are not judged.
  static void ExpectNoNamelessFocusable(const std::vector<Node>& tree) {
    for (const Node& node : tree)
      EXPECT_FALSE(node.showing && node.focusable && node.name.trimmed().isEmpty())
          << "a focusable " << node.role.toStdString() << " without a name";
  }

  // Members are destroyed in reverse order: the launcher goes before its session bus, both before
  // the window manager and the X server, and the folder with the registry file last. Construction
  // relies on the order as well, because wm_ is built from x_.
  test::TempDir dir_;
  test::XvfbServer x_;
  test::WindowManager wm_;
  std::unique_ptr<PeerProcess> bus_;
  QString bus_address_;
  std::unique_ptr<PeerProcess> launcher_;
};

// One run of the dialog is followed from start to end, because each stage needs the one before:
// the open dialog, the link, the sending and then the outcome box.
TEST_F(DialogAccessibilityTest, AScreenReaderFindsNamedFieldsTheLinkTheProgressAndTheOutcome) {
  auto dialog = StartDialog(4000);
  QByteArray out;
  // The tree is read only after the fixture has printed that it is ready; if it ends early, its
  // error output explains the failure.
  ASSERT_FALSE(WaitForLine(dialog->process(), &out, "ready").isEmpty())
      << dialog->process().readAllStandardError().toStdString();

  // The dialog: named by its title, fields named by (and related to) their labels.
  const std::vector<Node> tree = Tree();
  Print("dialog:", tree);
  ASSERT_FALSE(tree.empty());
  EXPECT_EQ(tree[0].role, QStringLiteral("dialog"));
  EXPECT_EQ(tree[0].name, QStringLiteral("Application terminated"));
  const QString email_label = QStringLiteral("Your email so we can contact you");
  const QString description_label = QStringLiteral("Would you mind telling us");
  const Node* email = Find(tree, QStringLiteral("text"), email_label);
  ASSERT_NE(email, nullptr);
  EXPECT_TRUE(email->focusable);
  EXPECT_TRUE(Related(*email, QStringLiteral("labelled by"), email_label));
  // The field and its caption begin with the same text, so the role is what tells them apart. The
  // relation is checked from both ends.
  const Node* email_caption = Find(tree, QStringLiteral("label"), email_label);
  ASSERT_NE(email_caption, nullptr);
  EXPECT_TRUE(Related(*email_caption, QStringLiteral("label for"), email_label));
  const Node* description = Find(tree, QStringLiteral("text"), description_label);
  ASSERT_NE(description, nullptr);
  EXPECT_TRUE(Related(*description, QStringLiteral("labelled by"), description_label));
  // The support link is a link with an action; the texts without links take no focus.
  const Node* link = Find(tree, QStringLiteral("link"), QStringLiteral("customer support"));
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->focusable);
  EXPECT_TRUE(link->actions.contains(QStringLiteral("Press")));
  const Node* facts = Find(tree, QStringLiteral("label"), QStringLiteral("It appears you've found a glitch"));
  ASSERT_NE(facts, nullptr);
  EXPECT_FALSE(facts->focusable);
  const Node* send = Find(tree, QStringLiteral("push button"), QStringLiteral("Send now"));
  ASSERT_NE(send, nullptr);
  // The Return key pressed further down relies on this focus to start the sending.
  EXPECT_TRUE(send->focused);
  ExpectNoNamelessFocusable(tree);

  // The link's action follows it.
  const test::CommandResult pressed = RunCommand(
      {QStringLiteral("/usr/bin/python3"), kTreeScript, QStringLiteral("press-link"), kApplication}, 60000, Env());
  EXPECT_EQ(pressed.exit_code, 0) << pressed.output.toStdString();
  // The link is followed through its accessible action, without mouse or key. The expected address
  // begins with the LinkRedirect entry that the constructor wrote to the registry file.
  EXPECT_FALSE(WaitForLine(dialog->process(), &out, "open https://links.example.invalid/", 5000).isEmpty());

  // While sending, the status line's changes are announced and the bar has a value.
  PeerProcess watch(QStringLiteral("env"),
                    Env() << QStringLiteral("/usr/bin/python3") << kTreeScript << QStringLiteral("watch")
                          << kApplication << QStringLiteral("4"),
                    60);
  QByteArray events;
  // The watcher must be listening before the sending starts, since an event sent earlier would be
  // missed and the check on its output would fail.
  ASSERT_FALSE(WaitForLine(watch.process(), &events, "{\"listening\"").isEmpty());
  QThread::msleep(kReadingPauseMs);
  ASSERT_TRUE(x_.Key(QStringLiteral("Return")));
  ASSERT_FALSE(WaitForLine(dialog->process(), &out, "send", 10000).isEmpty());
  // The tree has to be read while the sending is still going on: 800 ms after it began, out of the
  // 4000 given to StartDialog.
  QThread::msleep(800);
  const std::vector<Node> sending = Tree();
  Print("dialog while sending:", sending);
  const Node* bar = Find(sending, QStringLiteral("progress bar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->name, QStringLiteral("Sending the report..."));
  EXPECT_TRUE(Related(*bar, QStringLiteral("labelled by"), QStringLiteral("Sending the report...")));
  EXPECT_EQ(bar->value[QStringLiteral("current")].toDouble(), 50.0);
  EXPECT_EQ(bar->value[QStringLiteral("minimum")].toDouble(), 0.0);
  EXPECT_EQ(bar->value[QStringLiteral("maximum")].toDouble(), 100.0);
  EXPECT_NE(Find(sending, QStringLiteral("status bar"), QStringLiteral("Sending the report...")), nullptr);
  EXPECT_TRUE(watch.process().waitForFinished(20000));
  // The first part of the output was already taken by the wait for the listening line, so the rest
  // is added to it and the whole is searched.
  events += watch.process().readAllStandardOutput();
  EXPECT_TRUE(events.contains("\"role\": \"status bar\", \"name\": \"Sending the report...\"")) << events.toStdString();

  // The outcome box: an alert whose description is its message, its OK button focused.
  const QDeadlineTimer deadline(20000);
  std::vector<Node> box;
  // The box appears some time after the sending ends, so the tree is read again and again until an
  // alert is showing. If the time runs out, the last snapshot is kept and the assertion below
  // fails on it.
  while (!deadline.hasExpired()) {
    box = Tree();
    if (Find(box, QStringLiteral("alert"))) break;
    QThread::msleep(300);
  }
  Print("message box:", box);
  // Looked up afresh after the loop, because each assignment to box invalidates pointers into it.
  const Node* alert = Find(box, QStringLiteral("alert"));
  ASSERT_NE(alert, nullptr);
  EXPECT_FALSE(alert->name.isEmpty());
  EXPECT_EQ(alert->description, QStringLiteral("The report successfully sent. Thank you for your time."));
  const Node* ok = Find(box, QStringLiteral("push button"), QStringLiteral("OK"));
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->focused);
  ExpectNoNamelessFocusable(box);
}

}  // namespace
}  // namespace tolvex::forms
