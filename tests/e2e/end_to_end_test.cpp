// The real Tolvex in the product folder, started by the real catcher of a program
// that really crashes, reporting to an HTTPS collector on loopback.
#include "support/collector_peer.h"
#include "support/log_file.h"
#include "support/pipeline_support.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace tolvex::test {
namespace {

const QString kProduct = QStringLiteral(TOLVEX_PRODUCT_DIR "/crashing_product");
const QString kTolvex = QStringLiteral(TOLVEX_PRODUCT_DIR "/Tolvex");
const QString kFunction = QStringLiteral("sample_product_faulting_function");

class EndToEndTest : public ::testing::Test {
 protected:
  // The environment every started program gets: its own temporary, limit and registry
  // places, and no display at all.
  QStringList Environment() const { return ProductRunEnvironment(dir_) + NoWindowSystem(); }
  void SetUp() override {
    QDir().mkpath(dir_.Path() + "tmp");
    // Logging on; no test but the first ever reaches the upload.
    WriteRegistryFile(dir_.File("hklm.reg"), QStringLiteral("127.0.0.1:1"), QString());
  }
  QString Working() const { return dir_.Path() + "tmp/kvCrReps/"; }
  QStringList Trace() const { return ReadLogEntries(dir_.File("trace.log")); }
  // The entries outside the start-up blocks the log facade writes at every start, and
  // outside the executable's hash lines the header leaves for the end.
  QStringList EntriesAfterStartUp() const {
    QStringList rest;
    bool in_start_up = false;
    for (const QString& entry : Trace()) {
      if (entry == QLatin1String("-> LogApplicationCommonInfo()")) in_start_up = true;
      const bool hash_line = entry.startsWith(QLatin1String("-> TLbSHA1.HashFile(")) ||
                             entry.startsWith(QLatin1String("<- TLbSHA1.HashFile(")) ||
                             entry.startsWith(QLatin1String("App.hash(SHA1): "));
      if (!in_start_up && !hash_line) rest << entry;
      if (entry == QLatin1String("OsUnit.Initialization finished")) in_start_up = false;
    }
    return rest;
  }

  TempDir dir_;
};

bool KilledBySigkill(const std::optional<int>& status) {
  return status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL;
}

TEST_F(EndToEndTest, CrashIsReportedAndTheDumpNamesTheFaultingFunction) {
  const Certificates certificates(dir_.Path());
  CollectorOptions options;
  options.cert = certificates.loopback_cert;
  options.key = certificates.loopback_key;
  Collector collector(dir_.File("stored"), options);
  WriteRegistryFile(dir_.File("hklm.reg"), QStringLiteral("127.0.0.1:%1").arg(collector.port()), certificates.ca);

  // A made-up secret in the product's environment must not travel with the report.
  const QByteArray secret = "made-up-db-password-K4p9wZ";
  Child product({kProduct, QStringLiteral("silent")},
                Environment() << QStringLiteral("MY_DB_PASSWORD=") + QString::fromLatin1(secret));
  const auto status = product.Wait(120000);
  ASSERT_TRUE(status) << "the crashed product was not ended";
  EXPECT_TRUE(KilledBySigkill(status)) << "Tolvex did not terminate the crashed process";

  // Tolvex goes on uploading after it has ended the crashed process.
  WaitForResultEntries(dir_.File("trace.log"), 1, 120000);
  const QStringList trace = Trace();
  // The trace of a silent pass, in order.
  const QStringList steps = {
      "Preparing folder",   "Checking reports limit",       "Getting dump",     "Saving extra info",
      "Compressing report", "Initializaing settings store", "Sent succesfully", "PrepareAndSendReport: Result = 0"};
  qsizetype at = 0;
  for (const QString& step : steps) {
    at = FindEntry(trace, step, at);
    ASSERT_GE(at, 0) << step.toStdString() << " missing or out of order:\n" << trace.join(u'\n').toStdString();
  }

  // The run's working folder is gone with its files; the archive stays in the crash's own
  // folder and is what the collector stored.
  const QStringList left = QDir(Working()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
  EXPECT_TRUE(left[0].startsWith(QStringLiteral("crash-%1-").arg(product.Pid()))) << left[0].toStdString();
  const QString archive = Working() + left[0] + "/report.kvrep";
  ASSERT_TRUE(QFileInfo::exists(archive));
  EXPECT_EQ(QDir(Working() + left[0]).entryList(QDir::Files | QDir::Hidden), QStringList{"report.kvrep"});
  const QStringList requests = collector.Requests();
  ASSERT_EQ(requests.size(), 1);
  const QJsonObject request = QJsonDocument::fromJson(ReadFileBytes(requests[0] + "request.json")).object();
  QMap<QString, QByteArray> fields;
  QString archive_part;
  int index = 0;
  for (const QJsonValue part : request[QStringLiteral("parts")].toArray()) {
    ++index;
    const QString name = part[QStringLiteral("name")].toString();
    const QString file = requests[0] + QStringLiteral("part-%1.bin").arg(index);
    if (name == QLatin1String("File"))
      archive_part = file;
    else
      fields[name] = ReadFileBytes(file);
  }
  EXPECT_EQ(ReadFileBytes(archive_part), ReadFileBytes(archive));
  EXPECT_EQ(fields.value(QStringLiteral("ExceptionCode")), QByteArray("11"));
  EXPECT_EQ(fields.value(QStringLiteral("BinaryName")), kProduct.toUtf8());
  EXPECT_EQ(fields.value(QStringLiteral("BinaryVersion")),
            QByteArray("2.7.0.113"));  // the product's own version section

  // The dump inside, read back by lldb and by Breakpad's walker.
  ASSERT_TRUE(UnzipEntry(archive_part, QString::fromLatin1(kMadeUpArchivePassword), QStringLiteral("Dump.dmp"),
                         dir_.Path() + "received"));
  ASSERT_TRUE(UnzipEntry(archive_part, QString::fromLatin1(kMadeUpArchivePassword), QStringLiteral("ExtraData.xml"),
                         dir_.Path() + "received"));
  const QString dump = dir_.Path() + "received/Dump.dmp";
  ASSERT_TRUE(QFileInfo::exists(dump));
  for (const QString& received : {dump, dir_.Path() + "received/ExtraData.xml"})
    EXPECT_FALSE(ReadFileBytes(received).contains(secret)) << received.toStdString();
  for (const QByteArray& field : fields) EXPECT_FALSE(field.contains(secret));
  // Nor does a path made from it: the catcher's temporary folder (from TMPDIR).
  EXPECT_FALSE(ReadFileBytes(dump).contains(QString(dir_.Path() + "tmp").toUtf8()));
  ASSERT_TRUE(HaveLldb()) << "lldb-14 is installed by scripts/install-deps.sh";
  {
    const CommandResult lldb =
        RunCommand({QStringLiteral("lldb-14"), QStringLiteral("-b"), QStringLiteral("-c"), dump, kProduct,
                    QStringLiteral("-o"), QStringLiteral("bt")},
                   120000, {QStringLiteral("PYTHONPATH=/usr/lib/llvm-14/lib/python3.11/dist-packages")});
    EXPECT_TRUE(lldb.output.contains(kFunction.toUtf8())) << lldb.output.toStdString();
  }
  const QString stackwalk = StackwalkTool(QStringLiteral("minidump_stackwalk"));
  ASSERT_TRUE(QFileInfo::exists(stackwalk)) << "Breakpad's readers are installed by scripts/install-deps.sh";
  {
    // Symbols from dump_syms in Breakpad's layout: <name>/<id>/<name>.sym.
    const CommandResult syms = RunCommand({StackwalkTool(QStringLiteral("dump_syms")), kProduct});
    ASSERT_EQ(syms.exit_code, 0) << syms.output.toStdString();
    const QList<QByteArray> head = syms.output.left(syms.output.indexOf('\n')).split(' ');
    ASSERT_GE(head.size(), 5);
    const QString sym_folder = dir_.Path() + "symbols/crashing_product/" + QString::fromLatin1(head[3]) + u'/';
    QDir().mkpath(sym_folder);
    WriteFileBytes(sym_folder + "crashing_product.sym", syms.output.mid(syms.output.indexOf("MODULE")));
    const CommandResult walk = RunCommand({stackwalk, QStringLiteral("-m"), dump, dir_.Path() + "symbols"}, 120000);
    const QString text = QString::fromUtf8(walk.output);
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("^Crash\\|SIGSEGV"), QRegularExpression::MultilineOption)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\|0\\|crashing_product\\|") + kFunction)))
        << text.toStdString();
  }
}

TEST_F(EndToEndTest, StartedByAnyoneButTheCrashedProcessNothingHappens) {
  Child bystander({QStringLiteral("/bin/sleep"), QStringLiteral("120")});
  const QString pid = QString::number(bystander.Pid());
  const struct {
    const char* what;
    QStringList arguments;
  } cases[] = {
      {"another process's identifier", {"Action=sendreport", "ProcessID=" + pid, "ThreadID=" + pid}},
      {"no identifier", {"Action=sendreport", "ThreadID=" + pid}},
      {"identifier without =", {"Action=sendreport", "ProcessID", "ThreadID=" + pid}},
      {"identifier 0", {"Action=sendreport", "ProcessID=0"}},
  };
  for (const auto& c : cases) {
    QStringList argv = {kTolvex};
    argv << c.arguments << "FileName=" + Working() + "report.kvrep"
         << "exename=/opt/sample/sample_product" << QStringLiteral("ExCode=11");
    Child tolvex(argv, Environment());
    const auto status = tolvex.Wait(60000);
    ASSERT_TRUE(status) << c.what;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << c.what;
    EXPECT_TRUE(EntriesAfterStartUp().isEmpty()) << c.what << ": " << Trace().join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(Working())) << c.what;
    EXPECT_TRUE(bystander.Running()) << c.what;
  }
}

// The crashed process is a shell that starts Tolvex as its child with its own identifier.
std::optional<int> RunFromShell(const QString& arguments, const QStringList& env) {
  Child shell({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
               QStringLiteral("\"$0\" ProcessID=$$ %1; exit 7").arg(arguments), kTolvex},
              env);
  return shell.Wait(60000);
}

TEST_F(EndToEndTest, ActionDecidesWhetherTheCrashedProcessIsEnded) {
  // An unknown or empty action: nothing happens, the parent lives on.
  for (const char* action : {"Action=upload", "Action=", "Action=\" sendreport\""}) {
    const auto status = RunFromShell(QString::fromLatin1(action) + " ThreadID=1", Environment());
    ASSERT_TRUE(status) << action;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 7) << action;
  }
  EXPECT_TRUE(EntriesAfterStartUp().isEmpty()) << Trace().join(u'\n').toStdString();

  // The silent action with an unusable report: result 5, then the parent is ended.
  EXPECT_TRUE(KilledBySigkill(RunFromShell(QStringLiteral("aCtIoN=SendReport ThreadID=0 FileName=x"), Environment())));
  EXPECT_GE(FindEntry(Trace(), QStringLiteral("PrepareAndSendReport: Result = 5")), 0);
}

TEST_F(EndToEndTest, DialogActionWithoutADisplaySendsNothingButEndsTheCrashedProcess) {
  // No display at all, and displays named but not answering: Qt is never asked to open them.
  const QStringList displays[] = {
      {}, {QStringLiteral("DISPLAY=:4711")}, {QStringLiteral("WAYLAND_DISPLAY=wayland-77")}};
  for (const QStringList& display : displays) {
    QFile::remove(dir_.File("trace.log"));
    Child product({kProduct, QStringLiteral("dialog"), QStringLiteral("abort")}, Environment() + display);
    const auto status = product.Wait(60000);
    EXPECT_TRUE(KilledBySigkill(status)) << display.join(u' ').toStdString();
    const QStringList rest = EntriesAfterStartUp();
    ASSERT_EQ(rest.size(), 1) << rest.join(u'\n').toStdString();
    EXPECT_TRUE(rest[0].startsWith(QStringLiteral("ShowReportDialog: no display to open"))) << rest[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(Working() + "report.kvrep"));
  }
}

// The silent action maps no Qt and no window-system library, and libcurl, libzip and
// OpenSSL only in its sending processes, never in the process that stops and reads the
// crashed one: the loader's own record of every object it maps (also those loaded on
// demand, each line led by the process's number) over a crash reported silently; the dialog
// action maps the window system, in the dialog program the catcher starts itself (the
// silent program is not loaded first).
TEST_F(EndToEndTest, OnlyTheDialogActionLoadsTheWindowSystem) {
  static const QRegularExpression window_system(
      QStringLiteral("file=[^ ]*(libQt6Gui|libQt6Widgets|libxcb|libEGL|libfontconfig|libX11)"));
  static const QRegularExpression sending_side(QStringLiteral("file=[^ ]*(libcurl|libzip|libssl|libcrypto)"));
  static const QRegularExpression qt(QStringLiteral("file=[^ ]*libQt6"));
  static const QRegularExpression silent_program_loaded(QStringLiteral("needed by [^ ]*/Tolvex \\[0\\]"));
  for (const bool dialog : {false, true}) {
    const QString folder = dir_.Path() + (dialog ? "ld-dialog/" : "ld-silent/");
    QDir().mkpath(folder);
    Child product({kProduct, QString::fromLatin1(dialog ? "dialog" : "silent")},
                  Environment() << QStringLiteral("LD_DEBUG=files") << "LD_DEBUG_OUTPUT=" + folder + "ld");
    EXPECT_TRUE(KilledBySigkill(product.Wait(60000))) << dialog;
    // The silent program's sending processes load the modules once the crashed process
    // has ended: the record is read when the pass has ended.
    if (!dialog) {
      EXPECT_EQ(WaitForResultEntries(dir_.File("trace.log"), 1, 60000).size(), 1);
    }
    bool tolvex_seen = false, window_system_seen = false;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
      QFile file(folder + name);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const QString text = QString::fromUtf8(file.readAll());
      // Only the reporter's own record: the product's is the catcher's business.
      if (!text.contains(QLatin1String(dialog ? "/TolvexDialog" : "/Tolvex"))) continue;
      tolvex_seen = true;
      const QRegularExpressionMatch found = window_system.match(text);
      window_system_seen = window_system_seen || found.hasMatch();
      if (dialog) {
        EXPECT_FALSE(silent_program_loaded.match(text).hasMatch());
      } else {
        EXPECT_FALSE(found.hasMatch()) << found.captured(0).toStdString();
        const QRegularExpressionMatch qt_found = qt.match(text);
        EXPECT_FALSE(qt_found.hasMatch()) << qt_found.captured(0).toStdString();
        // What only the steps after the dump use comes with a module, in the process that
        // loads it; the program's own number is on the lines of what it needs at its start.
        static const QRegularExpression line_pid(QStringLiteral("^\\s*(\\d+):"));
        static const QRegularExpression module(QStringLiteral("file=[^ ]*/tolvex_(send|pack)\\.so"));
        QString program_pid;
        QStringList module_loaders, loaders;
        for (const QString& line : text.split(u'\n')) {
          const QString pid = line_pid.match(line).captured(1);
          if (program_pid.isEmpty() && silent_program_loaded.match(line).hasMatch()) program_pid = pid;
          if (module.match(line).hasMatch()) module_loaders << pid;
          if (!sending_side.match(line).hasMatch()) continue;
          EXPECT_TRUE(module_loaders.contains(pid)) << line.toStdString();
          loaders << pid;
        }
        EXPECT_FALSE(program_pid.isEmpty());
        EXPECT_FALSE(loaders.isEmpty());
        EXPECT_FALSE(loaders.contains(program_pid)) << program_pid.toStdString();
      }
    }
    EXPECT_TRUE(tolvex_seen) << dialog;
    EXPECT_EQ(window_system_seen, dialog);
  }
}

// Without its dialog program Tolvex still ends the crashed process and says why no
// report was sent.
TEST_F(EndToEndTest, DialogActionWithoutTheDialogProgramEndsTheCrashedProcess) {
  const QString folder = dir_.Path() + "no-dialog/";
  QDir().mkpath(folder);
  for (const char* file : {"crashing_product", "libtolvexcatcher.so", "Tolvex", "tolvex_send.so", "logging.so"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOLVEX_PRODUCT_DIR "/") + file, folder + file));
  Child product({folder + "crashing_product", QStringLiteral("dialog")}, Environment());
  EXPECT_TRUE(KilledBySigkill(product.Wait(60000)));
  const QStringList rest = EntriesAfterStartUp();
  ASSERT_EQ(rest.size(), 1) << rest.join(u'\n').toStdString();
  EXPECT_TRUE(rest[0].startsWith(QStringLiteral("ShowReportDialog: the dialog program cannot be started (") + folder +
                                 QStringLiteral("TolvexDialog: ")))
      << rest[0].toStdString();
}

// Without its sending module Tolvex still ends the crashed process, and the pass ends
// with the module's load failure as its exception, before the extra data.
TEST_F(EndToEndTest, SilentActionWithoutItsSendingModuleEndsTheCrashedProcessAndSaysWhy) {
  const QString folder = dir_.Path() + "without-module/";
  QDir().mkpath(folder);
  for (const char* file : {"crashing_product", "libtolvexcatcher.so", "Tolvex", "logging.so"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOLVEX_PRODUCT_DIR "/") + file, folder + file));
  Child product({folder + "crashing_product", QStringLiteral("silent")}, Environment());
  EXPECT_TRUE(KilledBySigkill(product.Wait(60000)));
  WaitForResultEntries(dir_.File("trace.log"), 1, 60000);
  const QStringList trace = Trace();
  const std::string all = trace.join(u'\n').toStdString();
  const qsizetype step = FindEntry(trace, QStringLiteral("Getting dump"));
  ASSERT_GE(step, 0) << all;
  // The exception's block: the place, then the class and the message.
  qsizetype failure = step;
  while (failure < trace.size() && !trace[failure].startsWith(QLatin1String("PrepareAndSendReport\r\nException")))
    ++failure;
  ASSERT_LT(failure, trace.size()) << all;
  EXPECT_TRUE(trace[failure].contains(QStringLiteral("ClassName = EModuleError"))) << all;
  EXPECT_TRUE(trace[failure].contains("Message   = Cannot load " + folder + "tolvex_send.so: ")) << all;
  EXPECT_EQ(FindEntry(trace, QStringLiteral("Saving extra info")), -1) << all;
  EXPECT_GT(FindEntry(trace, QStringLiteral("PrepareAndSendReport: Result = 1"), failure), failure) << all;
}

TEST_F(EndToEndTest, WithoutTolvexTheCrashTakesItsDefaultCourse) {
  // The product alone in a folder of its own, with its catcher but no reporter.
  const QString folder = dir_.Path() + "alone/";
  QDir().mkpath(folder);
  ASSERT_TRUE(QFile::copy(kProduct, folder + "crashing_product"));
  ASSERT_TRUE(
      QFile::copy(QStringLiteral(TOLVEX_PRODUCT_DIR "/libtolvexcatcher.so.1"), folder + "libtolvexcatcher.so.1"));
  for (const auto& [kind, signal] : {std::pair{"segv", SIGSEGV}, {"fpe", SIGFPE}, {"abort", SIGABRT}}) {
    Child product({folder + "crashing_product", QStringLiteral("silent"), QString::fromLatin1(kind)}, Environment());
    const auto status = product.Wait(60000);
    ASSERT_TRUE(status) << kind << ": the crashed product hangs";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << kind;
  }
}

// The catcher's side of the contract, seen by a stand-in reporter: one argument per
// parameter in the agreed order, none of the product's own files, and a session of its own.
TEST_F(EndToEndTest, CatcherStartsTheReporterWithTheParametersAndNoInheritedFiles) {
  const QString folder = dir_.Path() + "stand-in/";
  QDir().mkpath(folder);
  ASSERT_TRUE(QFile::copy(kProduct, folder + "crashing_product"));
  ASSERT_TRUE(
      QFile::copy(QStringLiteral(TOLVEX_PRODUCT_DIR "/libtolvexcatcher.so.1"), folder + "libtolvexcatcher.so.1"));
  WriteFileBytes(folder + "Tolvex",
                 "#!/bin/sh\n"
                 "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done\n"
                 "  [ -e /proc/$$/fd/57 ] && echo 'fd 57 open' || echo 'fd 57 closed'\n"
                 "  set -- $(cat /proc/$$/stat)\n"
                 "  [ \"$6\" = \"$$\" ] && echo 'own session' || echo 'product session'\n"
                 "  set -- $(cut -d')' -f2- /proc/$PPID/stat)\n"
                 "  echo \"start=${20}\"; } > \"$0.seen\"\n");
  ASSERT_TRUE(QFile::setPermissions(folder + "Tolvex", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

  // The product holds a file at descriptor 57 that it never marked close-on-exec.
  const int held = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::dup2(held, 57), 57);
  ::close(held);
  Child product({folder + "crashing_product", QStringLiteral("silent")}, Environment());
  ::close(57);
  const auto status = product.Wait(60000);
  ASSERT_TRUE(status) << "the crashed product hangs";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGSEGV);

  const QStringList lines = QString::fromUtf8(ReadFileBytes(folder + "Tolvex.seen")).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 10) << lines.join(u'\n').toStdString();
  EXPECT_EQ(lines[0], QStringLiteral("Action=sendreport"));
  EXPECT_EQ(lines[1], QStringLiteral("ProcessID=%1").arg(product.Pid()));
  EXPECT_TRUE(lines[2].contains(QRegularExpression(QStringLiteral("^ThreadID=[1-9][0-9]*$"))))
      << lines[2].toStdString();
  // Each crash has an archive path of its own: a folder named for the process, its start
  // time as /proc tells it (Tolvex judges the folder by it), the crashed thread and a
  // counter, made by the catcher (mode 0700).
  const QRegularExpression own_folder(QStringLiteral("^FileName=%1(crash-%2-([0-9]+)-[0-9]+-0)/report\\.kvrep$")
                                          .arg(QRegularExpression::escape(Working()))
                                          .arg(product.Pid()));
  const QRegularExpressionMatch match = own_folder.match(lines[3]);
  ASSERT_TRUE(match.hasMatch()) << lines[3].toStdString();
  EXPECT_EQ(lines[9], "start=" + match.captured(2));
  EXPECT_EQ(QFileInfo(Working() + match.captured(1)).permissions() &
                ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
                  QFile::ExeUser),
            QFile::Permissions());
  EXPECT_TRUE(lines[4].contains(QRegularExpression(QStringLiteral("^expointers=[1-9][0-9]*$"))))
      << lines[4].toStdString();
  EXPECT_EQ(lines[5], "exename=" + folder + "crashing_product");
  EXPECT_EQ(lines[6], QStringLiteral("ExCode=11"));
  EXPECT_EQ(lines[7], QStringLiteral("fd 57 closed"));
  EXPECT_EQ(lines[8], QStringLiteral("own session"));
}

}  // namespace
}  // namespace tolvex::test
