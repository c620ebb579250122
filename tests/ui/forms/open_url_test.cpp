// Web links: the redirect address with its query, and opening an address with the
// user's browser. Stand-in programs on PATH record what they were asked to open, and
// the desktop handler is replaced by a URL handler of the test: no browser starts.
#include "ui/forms/open_url.h"

#include "host/log.h"
#include "host/settings_store.h"
#include "support/env_guard.h"
#include "support/log_file.h"
#include "support/registry_fixture.h"
#include "support/temp_dir.h"
#include "support/url_catcher.h"
#include "ui/controls/style/product_folder.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <QUrl>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace tolvex::forms {
namespace {

using test::EnvGuard;
using test::TempDir;
using test::WriteFileBytes;

// The application object is made on the first call and is not deleted afterwards. argc, name and
// argv are static because QGuiApplication keeps referring to them for as long as it lives.
QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "open_url_test";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return *app;
}

// A made-up machine: the redirect setting, the product code and the skin's refer value.
class LinkMachine {
 public:
  // The members are built before this body runs, so the environment variables already point into
  // dir when the files are written and the stores are reset. A null redirect leaves LinkRedirect
  // out of the registry text, while an empty one that is not null is written as an empty value;
  // that is why isNull is tested here.
  explicit LinkMachine(const QString& redirect, const QString& product = QStringLiteral("NV-Home 2"),
                       const QString& refer = {}) {
    test::TolvexSettings settings;
    if (!redirect.isNull()) settings.push_back({QStringLiteral("LinkRedirect"), redirect});
    WriteFileBytes(dir.File(QStringLiteral("hklm.reg")), test::LoggingOnRegistryText(settings));
    WriteFileBytes(dir.File(QStringLiteral("settings.ini")), "[Product]\nProductID=" + product.toUtf8() + "\n");
    WriteFileBytes(dir.File(QStringLiteral("skin.ini")), "[General]\r\nrefer=" + refer.toUtf8() + "\r\n");
    host::SetFrameworkModuleForTest(TOLVEX_QXFRAMEWORK);
    host::ResetSettingsStoreForTest();
    style::SetProductFolder(dir.Path());
    // The refer value is kept after its first read, so without this reset a second machine in the
    // same process would still answer with the refer of the first.
    ResetOpenUrlCachesForTest();
    host::ApplyLoggingSwitchFromRegistry();
  }
  // The body runs before the members are destroyed, so logging is off and the product folder is
  // taken back while the directory and the variables are still there.
  ~LinkMachine() {
    host::SetLoggingEnabled(false, false);
    style::SetProductFolder({});
    ResetOpenUrlCachesForTest();
  }
  QStringList Entries() const { return test::ReadLogEntries(dir.File(QStringLiteral("t.log"))); }

  // This member has to stay first. The guards below build their values from its path, and since
  // members are destroyed in reverse order, the variables are restored before the folder object
  // goes.
  TempDir dir;
  EnvGuard hklm{"NORVA_HKLM_FILE", dir.File(QStringLiteral("hklm.reg")).toStdString()};
  EnvGuard log{"NORVA_LOG_FILE", dir.File(QStringLiteral("t.log")).toStdString()};
  EnvGuard store{"NORVA_SETTINGS_FILE", dir.File(QStringLiteral("settings.ini")).toStdString()};
};

// The %s marks the place where GetOpenURL puts the finished query.
const QString kRedirect = QStringLiteral("https://links.example.invalid/?%s");

// Each row gives the inputs and the complete query expected from them, so the order of the pairs
// is checked as well. The language is turned to lower case, as de-DE becomes de-de, and cut down
// to the form of a code, as PT-BRx1 becomes pt-brx. A text such as ru falls back to en-us.
TEST(GetOpenURL, BuildsTheQueryFromProductVersionLanguageTopicAndRefer) {
  const struct {
    const char* language;
    const char* topic;
    const char* product;
    const char* refer;
    const char* query;
  } cases[] = {
      {"de-DE", "cc", "NV-Home 2", "partner42", "p=NV-Home%202&v=0.0&l=de-de&t=cc&refer=partner42"},
      // values are percent-encoded as UTF-8: nothing in them can add or change a pair
      {"en-us",
       "Hilfe & \xc3\x9c"
       "ber=1#x",
       "a&b=c", "p&r", "p=a%26b%3Dc&v=0.0&l=en-us&t=Hilfe%20%26%20%C3%9Cber%3D1%23x&refer=p%26r"},
      {"ru", "faq", "P", "", "p=P&v=0.0&l=en-us&t=faq"},  // not a language code
      {"PT-BRx1", "faq", "P", "", "p=P&v=0.0&l=pt-brx&t=faq"},
      {"de-de", "   ", "P", "  ", "p=P&v=0.0&l=de-de"},  // blank values leave their pair out
      {"", "cc", "P", "r", "p=P&v=0.0&l=en-us&t=cc&refer=r"},
  };
  // Every row gets a machine of its own, because product and refer come from files that the
  // constructor writes before it resets the caches.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    LinkMachine machine(kRedirect, QString::fromUtf8(c.product), QString::fromUtf8(c.refer));
    const QString address = GetOpenURL(QString::fromUtf8(c.language), QString::fromUtf8(c.topic));
    EXPECT_EQ(address, QStringLiteral("https://links.example.invalid/?") + QString::fromUtf8(c.query));
    host::SetLoggingEnabled(false, false);
    // The log has to hold the very address that was returned, so the entry is searched for with
    // the result and not with the expected text.
    EXPECT_GE(test::FindEntry(machine.Entries(), QStringLiteral("GetOpenURL: '%1'").arg(address)), 0)
        << machine.Entries().join(u'\n').toStdString();
  }
}

// With a setting that cannot be used, the result is an empty address and exactly one log entry
// that names the setting. The entry is part of the contract, since the caller gets nothing but the
// empty string.
TEST(GetOpenURL, GivesNoAddressWithoutAUsableRedirectSetting) {
  const char* const settings[] = {
      nullptr,                                   // missing
      "",                                        // empty
      "http://links.example.invalid/?%s",        // not https
      "https://links.example.invalid/?%s&x=%s",  // two places for the query
      "https://links.example.invalid/%d?%s",     // another placeholder
      "https://links.example.invalid/",          // no place for the query
      "javascript:alert(1)//https://x/?%s",
  };
  for (const char* setting : settings) {
    SCOPED_TRACE(setting ? setting : "(missing)");
    // A null pointer becomes a null QString, which makes LinkMachine leave the setting out; each
    // text in the table is written as the value.
    LinkMachine machine(setting ? QString::fromUtf8(setting) : QString());
    // QString compares null and empty as equal, so this accepts either form of no address.
    EXPECT_EQ(GetOpenURL(QStringLiteral("en-us"), QStringLiteral("cc")), QString());
    host::SetLoggingEnabled(false, false);
    EXPECT_TRUE(machine.Entries().filter(QStringLiteral("GetOpenURL: the setting LinkRedirect")).size() == 1)
        << machine.Entries().join(u'\n').toStdString();
  }
}

TEST(GetOpenURL, ReadsTheSkinsReferOncePerProcess) {
  LinkMachine machine(kRedirect, QStringLiteral("P"), QStringLiteral("first"));
  EXPECT_TRUE(GetOpenURL(QStringLiteral("en-us"), QStringLiteral("a")).endsWith(QLatin1String("&refer=first")));
  // The file is changed on disk while the same machine stays in use. The second call must still
  // end in first, which shows that the value comes from the cache and not from a new read.
  WriteFileBytes(machine.dir.File(QStringLiteral("skin.ini")), "[General]\r\nrefer=second\r\n");
  EXPECT_TRUE(GetOpenURL(QStringLiteral("en-us"), QStringLiteral("a")).endsWith(QLatin1String("&refer=first")));
}

// A folder of stand-in programs that becomes the whole PATH.
class StandInPath {
 public:
  // PATH holds nothing but this folder, so a browser or xdg tool installed on the test computer is
  // not found. For the same reason the scripts name /bin/sh, /bin/mv and /bin/sleep by their full
  // paths.
  StandInPath() : path_("PATH", dir.Path().toStdString()) {}
  // A program that records its arguments, one a line, in <name>.args.
  void Recorder(const QString& name) {
    // The shell's printf repeats its format for each argument, which gives one line apiece. The
    // lines go to a .tmp file that is then renamed, so Recorded, which waits for the .args file to
    // appear, cannot read a half-written list.
    Script(name,
           QStringLiteral("printf '%s\\n' \"$@\" > '%1.tmp' && exec /bin/mv '%1.tmp' '%1.args'\n").arg(dir.File(name)));
  }
  // A program that prints `text`.
  void Printer(const QString& name, const QString& text) {
    // The text is placed between single quotes in the script, so it must not contain one itself.
    // With a null text the program prints a blank line, which stands for a look-up that found
    // nothing.
    Script(name, QStringLiteral("printf '%s\\n' '%1'\n").arg(text));
  }
  // The body is run by /bin/sh. The execute permission set after writing is needed for the file to
  // be started as a program from PATH.
  void Script(const QString& name, const QString& body) {
    WriteFileBytes(dir.File(name), ("#!/bin/sh\n" + body).toUtf8());
    ::chmod(dir.File(name).toLocal8Bit().constData(), 0700);
  }
  // The arguments `name` recorded, waiting up to 10 s for them; empty when it never ran.
  QStringList Recorded(const QString& name, int timeout_ms = 10000) const {
    // The recorded file is polled for because the started program may still be running when
    // OpenURL has returned.
    QElapsedTimer timer;
    timer.start();
    const QString file = dir.File(name + QStringLiteral(".args"));
    while (!QFile::exists(file) && timer.elapsed() < timeout_ms) QThread::msleep(10);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // The last line ends in a newline too, and skipping empty parts keeps that from adding an
    // empty argument to the list.
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }

  // Declared before path_, which takes its value from this folder in the constructor.
  TempDir dir;

 private:
  EnvGuard path_;
};

class OpenURLTest : public ::testing::Test {
 protected:
  // Both schemes lead to the recorder, so an address that OpenURL passes to QDesktopServices ends
  // up in its list. The application object is created first.
  void SetUp() override {
    App();
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "Open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "Open");
  }
  // This runs before the fixture's members are destroyed, so no handler is left pointing at a
  // recorder that no longer exists.
  void TearDown() override {
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  }
  test::UrlCatcher recorder;
  StandInPath path;
};

// An answer from xdg-settings is enough to choose xdg-open. The blanks around the address are gone
// when it arrives, and x-www-browser stays unused although it is on PATH.
TEST_F(OpenURLTest, ARegisteredDefaultBrowserOpensTheAddressThroughXdgOpen) {
  path.Printer(QStringLiteral("xdg-settings"), QStringLiteral("firefox.desktop"));
  path.Recorder(QStringLiteral("xdg-open"));
  path.Recorder(QStringLiteral("x-www-browser"));
  EXPECT_EQ(OpenURL(QStringLiteral("  https://links.example.invalid/?t=cc  ")), TOpenWay::DefaultBrowser);
  EXPECT_EQ(path.Recorded(QStringLiteral("xdg-open")),
            QStringList{QStringLiteral("https://links.example.invalid/?t=cc")});
  // Waiting for a program that must not run uses up the whole timeout, so 300 ms is given here in
  // place of the usual 10 s.
  EXPECT_TRUE(path.Recorded(QStringLiteral("x-www-browser"), 300).isEmpty());
  EXPECT_TRUE(recorder.urls.isEmpty());
}

// xdg-settings prints just a blank line here, so the answer has to come from xdg-mime, and that
// alone leads to xdg-open.
TEST_F(OpenURLTest, AnHttpsSchemeHandlerCountsAsADefaultBrowser) {
  path.Printer(QStringLiteral("xdg-settings"), QString());
  path.Printer(QStringLiteral("xdg-mime"), QStringLiteral("browser.desktop"));
  path.Recorder(QStringLiteral("xdg-open"));
  EXPECT_EQ(OpenURL(QStringLiteral("links.example.invalid/a b")), TOpenWay::DefaultBrowser);
  // "https://" is put in front; the blank is encoded, so the browser gets one address.
  EXPECT_EQ(path.Recorded(QStringLiteral("xdg-open")),
            QStringList{QStringLiteral("https://links.example.invalid/a%20b")});
}

// Neither look-up names a browser: xdg-settings prints a blank line and xdg-mime is not on PATH.
// xdg-open must then be passed over even though it could be started, and an address that already
// has http keeps it.
TEST_F(OpenURLTest, WithoutADefaultBrowserTheDebianAlternativeOpensIt) {
  path.Printer(QStringLiteral("xdg-settings"), QString());
  path.Recorder(QStringLiteral("xdg-open"));
  path.Recorder(QStringLiteral("x-www-browser"));
  EXPECT_EQ(OpenURL(QStringLiteral("http://links.example.invalid/x")), TOpenWay::LegacyBrowser);
  EXPECT_EQ(path.Recorded(QStringLiteral("x-www-browser")),
            QStringList{QStringLiteral("http://links.example.invalid/x")});
  EXPECT_TRUE(path.Recorded(QStringLiteral("xdg-open"), 300).isEmpty());
}

// The program folder is empty, so QDesktopServices is what remains. It calls the handler directly,
// which is why the recorder can be checked without waiting.
TEST_F(OpenURLTest, WithNoBrowserProgramTheDesktopHandlerOpensIt) {
  EXPECT_EQ(OpenURL(QStringLiteral("links.example.invalid/d?q=1")), TOpenWay::DesktopHandler);
  ASSERT_EQ(recorder.urls.size(), 1);
  EXPECT_EQ(recorder.urls[0].toString(QUrl::FullyEncoded), QStringLiteral("https://links.example.invalid/d?q=1"));
}

// The recording browser is on PATH so that a text passed on by mistake would leave a trace, in its
// file or in the recorder, besides the return value.
TEST_F(OpenURLTest, NothingOpensWhatIsNoAddress) {
  path.Recorder(QStringLiteral("x-www-browser"));
  // After "https://" is put in front, an option-like text is a host name that cannot be.
  for (const char* text : {"", "   ", "-o evil", "--new-window file:///etc/passwd"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(OpenURL(QString::fromUtf8(text)), TOpenWay::None);
  }
  EXPECT_TRUE(path.Recorded(QStringLiteral("x-www-browser"), 300).isEmpty());
  EXPECT_TRUE(recorder.urls.isEmpty());
}

TEST_F(OpenURLTest, ALookUpThatHangsIsCutShort) {
  // exec replaces the shell with sleep, so the process OpenURL started is the one that hangs and
  // ending it leaves no child behind.
  path.Script(QStringLiteral("xdg-settings"), QStringLiteral("exec /bin/sleep 60\n"));
  path.Recorder(QStringLiteral("x-www-browser"));
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(OpenURL(QStringLiteral("https://links.example.invalid/")), TOpenWay::LegacyBrowser);
  // The limit lies far below the 60 s of the sleep, so the test passes only when the look-up was
  // given up and the next way was tried.
  EXPECT_LT(timer.elapsed(), 10000);
}

// With no programs on PATH, both calls end at the recorder. The topic cc is turned into the
// redirect address with its query; the quoted path names an existing file, so it skips the
// redirect and is passed on without its quotes.
TEST_F(OpenURLTest, ALinkTopicOpensTheRedirectAddressAndAnExistingFileGoesAsItIs) {
  LinkMachine machine(kRedirect, QStringLiteral("P"));
  OpenLinkTopic(QStringLiteral("de-de"), QStringLiteral("cc"));
  ASSERT_EQ(recorder.urls.size(), 1);
  EXPECT_EQ(recorder.urls[0].toString(QUrl::FullyEncoded),
            QStringLiteral("https://links.example.invalid/?p=P&v=0.0&l=de-de&t=cc"));
  const QString file = machine.dir.File(QStringLiteral("skin.ini"));
  OpenLinkTopic(QStringLiteral("de-de"), u'"' + file + u'"');
  ASSERT_EQ(recorder.urls.size(), 2);
  EXPECT_EQ(recorder.urls[1].toString(), QStringLiteral("https://") + file);
}

// The null QString leaves LinkRedirect out. The recorder would receive any http or https address
// here, as PATH holds no programs, so its empty list shows that nothing was passed on.
TEST_F(OpenURLTest, ALinkTopicWithoutARedirectSettingOpensNothing) {
  LinkMachine machine{QString()};
  OpenLinkTopic(QStringLiteral("en-us"), QStringLiteral("cc"));
  EXPECT_TRUE(recorder.urls.isEmpty());
}

}  // namespace
}  // namespace tolvex::forms
