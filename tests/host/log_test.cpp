/*
 * Runs a small probe program as a child process and judges the log facade by the exit code, the
 * output and the log file it leaves. Each test makes its own temporary folder, and RunProbe fills
 * it with the probe, a chosen logging module and a registry text, then passes the registry and log
 * paths through the environment. The tests read the log back as entries, and most drop the
 * start-up header with AfterStartup before comparing. A fresh process per run keeps the switch,
 * the channel filter and the loaded module of one case from reaching the next.
 */
#include "support/log_file.h"
#include "support/registry_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <unistd.h>

using tolvex::test::ReadLogEntries;
using tolvex::test::TempDir;

namespace {

// Ends with the switch's line, so a case can add a line under the same key.
const QByteArray kLoggingOn = tolvex::test::LoggingOnRegistryText();

// What lies beside the probe as logging.so: the product's module, a module without the DebugToFile
// export, or nothing at all.
enum class Module { Real, WithoutDebugToFile, Missing };

// The log is read from disk at each call of Entries(), so the TempDir given to RunProbe must still
// exist when a test asks for them.
struct ProbeRun {
  int exit_code = -1;
  QByteArray out;
  QString log_path;
  QString probe_path;
  QStringList Entries() const { return ReadLogEntries(log_path); }
};

// Copies the probe into a fresh product folder with the chosen logging module and runs it.
ProbeRun RunProbe(const TempDir& dir, Module module, const QByteArray& registry, const QStringList& args) {
  ProbeRun run;
  run.probe_path = dir.File(QStringLiteral("log_probe"));
  QFile::copy(QStringLiteral(LOG_PROBE), run.probe_path);
  // Either module is copied under the same name, logging.so, so the probe cannot tell from the
  // file name which one it gets.
  if (module == Module::Real)
    QFile::copy(QStringLiteral(TOLVEX_PRODUCT_DIR "/logging.so"), dir.File(QStringLiteral("logging.so")));
  if (module == Module::WithoutDebugToFile)
    QFile::copy(QStringLiteral(LOGGING_WITHOUT_DEBUG), dir.File(QStringLiteral("logging.so")));
  const QString reg = dir.File(QStringLiteral("hklm.reg"));
  // A null array means that no registry file is written, although the environment still names its
  // path. An empty array that is not null would give an empty file instead.
  if (!registry.isNull()) tolvex::test::WriteFileBytes(reg, registry);
  run.log_path = dir.File(QStringLiteral("trace.log"));
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("NORVA_HKLM_FILE"), reg);
  env.insert(QStringLiteral("NORVA_LOG_FILE"), run.log_path);
  p.setProcessEnvironment(env);
  p.start(run.probe_path, args);
  if (!p.waitForFinished(60000)) p.kill();
  // A probe that crashes reports -1, which no action of the probe returns, so a check for 0 also
  // catches crashes.
  run.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  run.out = p.readAllStandardOutput();
  return run;
}

// Cuts at the first end-of-header marker only. When logging is switched on again later, the second
// header block stays in the result. Without a marker the list is empty, so a check of size or
// content fails instead of comparing header lines.
QStringList AfterStartup(const QStringList& entries) {
  const qsizetype i = entries.indexOf(QStringLiteral("OsUnit.Initialization finished"));
  return i < 0 ? QStringList() : entries.mid(i + 1);
}

// The proof is whether the log file exists, not what it holds: with the switch off even the
// start-up header must not create it. The case "service test mode" also expects no file, because
// there the channel filter drops the header along with the traced text.
TEST(LogFacade, OnlyDword1SwitchesLoggingOn) {
  struct Case {
    const char* name;
    QByteArray registry;
    bool logs;
  } const cases[] = {
      {"no registry file", QByteArray(), false},
      {"value 0", QByteArray(kLoggingOn).replace("00000001", "00000000"), false},
      {"value 2", QByteArray(kLoggingOn).replace("00000001", "00000002"), false},
      {"string 1", QByteArray(kLoggingOn).replace("dword:00000001", "\"1\""), false},
      // A malformed line costs only itself; under a malformed key line the switch is lost.
      {"malformed line after the switch", kLoggingOn + "garbage line\r\n", true},
      {"switch under a malformed key line", QByteArray(kLoggingOn).replace("GmbH]", "GmbH"), false},
      {"dword 1", kLoggingOn, true},
      {"service test mode", kLoggingOn + "\"ServiceTestMode\"=dword:00000001\r\n", false},
      {"service test mode alone", QByteArray(kLoggingOn).replace("GenerateDebugOutput", "ServiceTestMode"), false},
  };
  // The exit code is checked for the silent cases too: a bad or missing registry file must not
  // stop the program.
  for (const Case& c : cases) {
    TempDir dir;
    const ProbeRun run = RunProbe(dir, Module::Real, c.registry, {QStringLiteral("trace"), QStringLiteral("hello")});
    EXPECT_EQ(run.exit_code, 0) << c.name;
    EXPECT_EQ(QFile::exists(run.log_path), c.logs) << c.name;
  }
}

TEST(LogFacade, ServiceTestModeBindsTheModuleButFiltersEveryEntry) {
  // Test mode is not "logging off": the switch is on, the filter is channel 1, the module
  // is loaded by the first write, and the program's channel-0 entries do not pass.
  struct Case {
    const char* name;
    QByteArray registry;
    // The line the probe prints after one write, so "loaded" tells whether that write mapped
    // logging.so into the process.
    QByteArray status;
  } const cases[] = {
      {"test mode with logging", kLoggingOn + "\"ServiceTestMode\"=dword:00000001\r\n", "enabled=1 filter=1 loaded=1"},
      {"test mode alone", QByteArray(kLoggingOn).replace("GenerateDebugOutput", "ServiceTestMode"),
       "enabled=0 filter=0 loaded=0"},
      {"logging alone", kLoggingOn, "enabled=1 filter=0 loaded=1"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const ProbeRun run = RunProbe(dir, Module::Real, c.registry, {QStringLiteral("status")});
    EXPECT_EQ(run.exit_code, 0) << c.name;
    EXPECT_EQ(run.out.trimmed(), c.status) << c.name;
    // The expected status decides whether the entry must be there: only "logging alone" is enabled
    // with filter 0, so only there may "hello" reach the file.
    EXPECT_EQ(run.Entries().contains(QStringLiteral("hello")), c.status == "enabled=1 filter=0 loaded=1") << c.name;
  }
}

// The probe writes on channels 0, 1 and 2 under each of the filters 0, 1 and 2. Filter 0 lets all
// three through, while filter 1 or 2 passes only the channel of the same number, so nine writes
// leave five entries.
TEST(LogFacade, ChannelFilterPassesEverythingOrOnlyItsOwnChannel) {
  TempDir dir;
  const ProbeRun run = RunProbe(dir, Module::Real, kLoggingOn, {QStringLiteral("channels")});
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(AfterStartup(run.Entries()),
            (QStringList{QStringLiteral("filter 0 channel 0"), QStringLiteral("filter 0 channel 1"),
                         QStringLiteral("filter 0 channel 2"), QStringLiteral("filter 1 channel 1"),
                         QStringLiteral("filter 2 channel 2")}));
}

TEST(LogFacade, HeaderBlockAndTraceLines) {
  TempDir dir;
  const ProbeRun run = RunProbe(dir, Module::Real, kLoggingOn, {QStringLiteral("trace"), QStringLiteral("hello ü€")});
  ASSERT_EQ(run.exit_code, 0);
  const QStringList e = run.Entries();
  // Nine header entries, three for the hash and two traced texts make 14. The check guards the
  // fixed indexes below; the comparison of e.mid(12) then also rules out extra entries.
  ASSERT_GE(e.size(), 14) << e.join(u'\n').toStdString();
  QFile probe(run.probe_path);
  ASSERT_TRUE(probe.open(QIODevice::ReadOnly));
  const QByteArray sha1 = QCryptographicHash::hash(probe.readAll(), QCryptographicHash::Sha1);
  // The hash trace shows the first five digest bytes as decimal numbers with nothing between them:
  // bytes 0x0A, 0xFF, 0x03 would begin "102553".
  QString first_five;
  for (int i = 0; i < 5; ++i) first_five += QString::number(static_cast<unsigned char>(sha1[i]));

  EXPECT_EQ(e[0], QStringLiteral("-> LogApplicationCommonInfo()"));
  EXPECT_TRUE(e[1].startsWith(QStringLiteral("Os version    : "))) << e[1].toStdString();
  EXPECT_TRUE(e[1].endsWith(QStringLiteral(" x64")));
  EXPECT_TRUE(e[2].startsWith(QStringLiteral("Os user       : ")) && e[2].contains(u'\\'));
  EXPECT_EQ(e[3], QStringLiteral("App.CmdLine   : ") + run.probe_path + QStringLiteral(" trace hello ü€"));
  EXPECT_EQ(e[4], QStringLiteral("App.version   : "));  // the probe carries no version
  EXPECT_EQ(e[5], QStringLiteral("Config        : RELEASE "));
  // QProcess starts the probe directly, so its parent is this test program with this process's id.
  EXPECT_EQ(e[6], QStringLiteral("Parent process: host_tests (%1)").arg(::getpid()));
  EXPECT_EQ(e[7], QStringLiteral("<- LogApplicationCommonInfo()"));
  EXPECT_EQ(e[8], QStringLiteral("OsUnit.Initialization finished"));
  // The start-up header leaves the executable's hash for later, written once.
  EXPECT_EQ(e[9], QStringLiteral("-> TLbSHA1.HashFile(") + run.probe_path + u')');
  EXPECT_EQ(e[10], QStringLiteral("<- TLbSHA1.HashFile(...): ") + first_five);
  EXPECT_EQ(e[11], QStringLiteral("App.hash(SHA1): ") + QString::fromLatin1(sha1.toHex().toUpper()));
  // The probe asks for the deferred hash twice. A second hash block would show up here, ahead of
  // the two traced texts.
  EXPECT_EQ(e.mid(12), (QStringList{QStringLiteral("hello ü€"), QStringLiteral("fmt hello ü€ 42 True")}));
}

// The probe makes its exception calls with the switch on. Without a usable module it must still
// exit normally, and no log file may appear.
TEST(LogFacade, MissingModuleOrExportMeansSilence) {
  for (Module module : {Module::Missing, Module::WithoutDebugToFile}) {
    TempDir dir;
    const ProbeRun run = RunProbe(dir, module, kLoggingOn, {QStringLiteral("exception")});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(QFile::exists(run.log_path));
  }
}

// Four calls leave three entries, because the call with neither an exception nor a place writes
// nothing. The others cover an exception with a place, a place alone and an exception alone.
TEST(LogFacade, ExceptionBlocks) {
  TempDir dir;
  const ProbeRun run = RunProbe(dir, Module::Real, kLoggingOn, {QStringLiteral("exception")});
  ASSERT_EQ(run.exit_code, 0);
  const QStringList e = AfterStartup(run.Entries());
  ASSERT_EQ(e.size(), 3) << e.join(u'|').toStdString();
  // Entries come back with CR LF turned into LF by the line reader only where the module split them.
  QString own = e[0];
  own.remove(u'\r');
  EXPECT_TRUE(own.startsWith(QStringLiteral(
      "PlaceName\nException: \n    ClassName = EInOutError\n    Message   = disk full\n    CallStack:\n      ")))
      << own.toStdString();
  EXPECT_TRUE(own.contains(QStringLiteral("log_probe")));  // the stack names the raising program
  EXPECT_EQ(e[1], QStringLiteral("OnlyPlace\r"));
  QString plain = e[2];
  plain.remove(u'\r');
  // A standard exception carries no recorded stack, so its block ends right after "CallStack:",
  // unlike the program's own Error above.
  EXPECT_EQ(plain,
            QStringLiteral("Exception: \n    ClassName = std::runtime_error\n    Message   = plain\n    CallStack:"));
}

// The code passed in must come back as the return value, which the probe prints, and also stand in
// the entry with the system's text for it.
TEST(LogFacade, LastErrorLineAndCode) {
  TempDir dir;
  const ProbeRun run = RunProbe(dir, Module::Real, kLoggingOn, {QStringLiteral("lasterror")});
  EXPECT_EQ(run.out.trimmed(), QByteArray("13"));
  EXPECT_EQ(AfterStartup(run.Entries()), QStringList{QStringLiteral("Opening; LastError = 13(Permission denied)")});
}

TEST(LogFacade, ConcurrentWritersKeepEveryEntryWhole) {
  TempDir dir;
  const ProbeRun run = RunProbe(dir, Module::Real, kLoggingOn, {QStringLiteral("concurrent")});
  ASSERT_EQ(run.exit_code, 0);
  const QStringList e = AfterStartup(run.Entries());
  ASSERT_EQ(e.size(), 8 * 500);
  // With exactly 4000 entries and each of the 4000 distinct texts found, there is no room for a
  // lost, doubled or torn entry.
  QSet<QString> seen(e.begin(), e.end());
  for (int t = 0; t < 8; ++t)
    for (int i = 0; i < 500; ++i) EXPECT_TRUE(seen.contains(QStringLiteral("thread %1 entry %2").arg(t).arg(i)));
}

TEST(LogFacade, SwitchingOffUnderWritersIsSafe) {
  TempDir dir;
  const ProbeRun run =
      RunProbe(dir, Module::Real, kLoggingOn, {QStringLiteral("concurrent"), QStringLiteral("toggle")});
  ASSERT_EQ(run.exit_code, 0);
  // How many entries get in before the stop depends on timing, so only their form is checked. Two
  // entries run together or cut short would match neither alternative.
  static const QRegularExpression whole(QStringLiteral("^(thread \\d entry \\d+|-+ Logging stopped by user -+)$"));
  for (const QString& entry : AfterStartup(run.Entries()))
    EXPECT_TRUE(whole.match(entry).hasMatch()) << entry.toStdString();
}

TEST(LogFacade, AnnouncedStopAndStart) {
  TempDir dir;
  const ProbeRun run = RunProbe(dir, Module::Real, kLoggingOn, {QStringLiteral("toggle")});
  const QStringList e = AfterStartup(run.Entries());
  ASSERT_GE(e.size(), 3);
  EXPECT_EQ(e[0], QStringLiteral("------------------- Logging stopped by user -------------------"));
  EXPECT_EQ(e[1], QStringLiteral("------------------- Logging started by user -------------------"));
  EXPECT_EQ(e[2], QStringLiteral("-> LogApplicationCommonInfo()"));
  // Switching on again writes the whole header block once more, so the traced text is looked for
  // at the end and not at a fixed index.
  EXPECT_EQ(e.last(), QStringLiteral("on again"));
  EXPECT_FALSE(e.contains(QStringLiteral("while off")));
}

}  // namespace
