// No report lost, no user blocking another: many real crashes at once against the real
// collector, another real user's folders in the shared /tmp, and a Tolvex killed in the
// middle of a report. Everything is checked by what the collector stored and by what is
// left on disk.
#include "support/collector_peer.h"
#include "support/log_file.h"
#include "support/minidump_file.h"
#include "support/pipeline_support.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"
#include "support/test_user.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace tolvex::test {
namespace {

constexpr int kProducts = 8;

// The reports the collector stored completely.
std::vector<StoredReport> StoredReports(const Collector& collector) {
  std::vector<StoredReport> reports;
  for (const QString& folder : collector.Requests())
    if (QFileInfo::exists(folder + "done")) reports.push_back(ReadStoredReport(folder));
  return reports;
}

// The process identifier in the dump's misc info stream (type 15, after two 32-bit words).
uint32_t DumpProcessId(const QByteArray& dump, const MinidumpFile& parsed) {
  const auto misc = parsed.streams.find(15);
  if (misc == parsed.streams.end() || misc->second.second < 12) return 0;
  uint32_t pid = 0;
  memcpy(&pid, dump.constData() + misc->second.first + 8, sizeof pid);
  return pid;
}

class HardeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A product folder of its own with eight products, readable by every user of the tests.
    products_ = dir_.Path() + "products/";
    QDir().mkpath(products_);
    for (const char* file :
         {"Tolvex", "tolvex_send.so", "tolvex_pack.so", "logging.so", "qxframework.so", "libtolvexcatcher.so.1"})
      ASSERT_TRUE(QFile::copy(QStringLiteral(TOLVEX_PRODUCT_DIR "/") + file, products_ + file));
    for (int i = 1; i <= kProducts; ++i)
      ASSERT_TRUE(QFile::copy(QStringLiteral(TOLVEX_PRODUCT_DIR "/crashing_product"), Product(i)));
    QDir().mkpath(dir_.Path() + "tmp");
    QDir().mkpath(dir_.Path() + "allusers/Norvalis");
    ::chmod(QFile::encodeName(dir_.Path() + "allusers/Norvalis").constData(), 01777);
    WriteRegistryFile(dir_.File("hklm.reg"), QStringLiteral("127.0.0.1:1"), QString());
    WriteFileBytes(dir_.File("trace.log"), "");
    // Other users run products from here too.
    for (const QString& path : {dir_.Path(), products_, dir_.Path() + "allusers"})
      ::chmod(QFile::encodeName(path).constData(), 0755);
    ::chmod(QFile::encodeName(dir_.File("trace.log")).constData(), 0666);
  }

  QString Product(int i) const { return products_ + QStringLiteral("product_%1").arg(i); }
  QStringList Environment() const { return ProductRunEnvironment(dir_) + NoWindowSystem(); }
  // The HTTPS collector on loopback, answering in `mode`, with the registry pointing at it.
  const Collector& StartCollector(const QString& mode = QStringLiteral("ok"),
                                  const std::vector<std::pair<QString, QString>>& settings = {}) {
    certificates_ = std::make_unique<Certificates>(dir_.Path());
    CollectorOptions options;
    options.cert = certificates_->loopback_cert;
    options.key = certificates_->loopback_key;
    options.mode = mode;
    collector_ = std::make_unique<Collector>(dir_.File("stored"), options);
    WriteRegistryFile(dir_.File("hklm.reg"), QStringLiteral("127.0.0.1:%1").arg(collector_->port()), certificates_->ca,
                      settings);
    ::chmod(QFile::encodeName(dir_.File("hklm.reg")).constData(), 0644);
    return *collector_;
  }
  QStringList Results() const { return ResultEntries(dir_.File("trace.log")); }
  // Waits (bounded) until n passes have written their result line.
  QStringList WaitForResults(int n, int timeout_ms = 240000) const {
    return WaitForResultEntries(dir_.File("trace.log"), n, timeout_ms);
  }
  QString LimitFile(int product) const {
    return dir_.Path() + QStringLiteral("allusers/Norvalis/KvExceptions_product_%1.ini").arg(product);
  }

  // Every stored report unpacks with the made-up password, names its product in
  // ExtraData.xml and the form, and holds a dump of a process this test started for that
  // product; no process is sent twice.
  void ExpectEachReportIsItsOwn(const Collector& collector, const std::map<uint32_t, QString>& product_of_pid,
                                bool with_exception) {
    const std::vector<StoredReport> reports = StoredReports(collector);
    ASSERT_EQ(reports.size(), product_of_pid.size());
    std::set<uint32_t> seen;
    int index = 0;
    for (const StoredReport& report : reports) {
      const QString unpacked = dir_.Path() + QStringLiteral("unpacked/%1/").arg(++index);
      QDir().mkpath(unpacked);
      const QString password = QString::fromLatin1(kMadeUpArchivePassword);
      ASSERT_TRUE(UnzipEntry(report.archive, password, QStringLiteral("Dump.dmp"), unpacked));
      ASSERT_TRUE(UnzipEntry(report.archive, password, QStringLiteral("ExtraData.xml"), unpacked));
      const QString product = QString::fromUtf8(report.fields.value(QStringLiteral("BinaryName")));
      const QByteArray extra = ReadFileBytes(unpacked + "ExtraData.xml");
      EXPECT_TRUE(extra.contains("<ExeName Value=\"" + product.toUtf8() + "\""))
          << product.toStdString() << extra.data();

      const QByteArray dump = ReadFileBytes(unpacked + "Dump.dmp");
      const MinidumpFile parsed = ReadMinidump(dump);
      ASSERT_TRUE(parsed.valid) << parsed.problem.toStdString();
      if (with_exception) {
        EXPECT_TRUE(parsed.has_exception && parsed.exception_code == 11);
      }
      const uint32_t pid = DumpProcessId(dump, parsed);
      const auto started = product_of_pid.find(pid);
      ASSERT_NE(started, product_of_pid.end()) << "a dump of no process of this test: " << pid;
      EXPECT_EQ(started->second, product) << "a dump sent under another product's name";
      EXPECT_TRUE(seen.insert(pid).second) << "the dump of " << pid << " was sent twice";
    }
  }

  TempDir dir_;
  QString products_;
  std::unique_ptr<Certificates> certificates_;
  std::unique_ptr<Collector> collector_;
};

bool Ended(Child& child) { return child.Wait(120000).has_value(); }

// Each crash's archive holds its own dump and names its own product; nothing is sent
// twice, nothing is lost, and the daily limit counted every crash once.
TEST_F(HardeningTest, ManyCrashesAtOnceEachDeliverTheirOwnReport) {
  constexpr int kCrashes = 25;
  const Collector& collector = StartCollector();

  std::vector<std::unique_ptr<Child>> crashes;
  std::map<uint32_t, QString> product_of_pid;
  std::map<int, int> crashes_of_product;
  for (int n = 0; n < kCrashes; ++n) {
    const int product = n % kProducts + 1;
    crashes.push_back(std::make_unique<Child>(QStringList{Product(product), QStringLiteral("silent")}, Environment()));
    product_of_pid[static_cast<uint32_t>(crashes.back()->Pid())] = Product(product);
    ++crashes_of_product[product];
  }
  for (auto& crash : crashes) ASSERT_TRUE(Ended(*crash)) << "a crashed product hangs";
  const QStringList results = WaitForResults(kCrashes);
  EXPECT_EQ(results, QStringList(kCrashes, QStringLiteral("PrepareAndSendReport: Result = 0")))
      << ReadLogEntries(dir_.File("trace.log")).filter(QStringLiteral("Exception")).join(u'\n').toStdString();

  ExpectEachReportIsItsOwn(collector, product_of_pid, true);
  for (const auto& [product, count] : crashes_of_product) {
    const QByteArray limit = ReadFileBytes(LimitFile(product));
    EXPECT_TRUE(limit.contains(QStringLiteral("Count=%1\r\n").arg(count).toUtf8())) << product << ": " << limit.data();
  }
}

// Runs that are given the same archive path (a launcher other than our catcher) still
// each send their own archive; the path holds one whole archive afterwards.
TEST_F(HardeningTest, RunsGivenTheSameArchivePathEachSendTheirOwn) {
  constexpr int kRuns = 6;
  const Collector& collector = StartCollector();
  const QString shared = dir_.Path() + "shared/report.kvrep";
  QDir().mkpath(dir_.Path() + "shared");

  // Each "crashed process" is a shell that starts Tolvex as its child with its own pid.
  std::vector<std::unique_ptr<Child>> runs;
  std::map<uint32_t, QString> product_of_pid;
  for (int i = 1; i <= kRuns; ++i) {
    const QString arguments =
        QStringLiteral("Action=sendreport ThreadID=$$ FileName=%1 exename=%2 ExCode=11").arg(shared, Product(i));
    runs.push_back(std::make_unique<Child>(
        QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                    QStringLiteral("\"$0\" ProcessID=$$ %1; exit 7").arg(arguments), products_ + "Tolvex"},
        Environment()));
    product_of_pid[static_cast<uint32_t>(runs.back()->Pid())] = Product(i);
  }
  for (auto& run : runs) ASSERT_TRUE(Ended(*run));
  const QStringList results = WaitForResults(kRuns);
  EXPECT_EQ(results, QStringList(kRuns, QStringLiteral("PrepareAndSendReport: Result = 0")))
      << ReadLogEntries(dir_.File("trace.log")).filter(QStringLiteral("Exception")).join(u'\n').toStdString();

  ExpectEachReportIsItsOwn(collector, product_of_pid, false);
  // One whole archive stays at the path.
  QDir().mkpath(dir_.Path() + "left");
  EXPECT_TRUE(UnzipEntry(shared, QString::fromLatin1(kMadeUpArchivePassword), QStringLiteral("Dump.dmp"),
                         dir_.Path() + "left"));
}

// Simultaneous crashes of one product: the daily limit lets exactly twenty through.
TEST_F(HardeningTest, CrashesAtOnceOfOneProductAreCountedOnceEach) {
  constexpr int kCrashes = 25;
  const Collector& collector = StartCollector();

  std::vector<std::unique_ptr<Child>> crashes;
  for (int n = 0; n < kCrashes; ++n)
    crashes.push_back(std::make_unique<Child>(QStringList{Product(1), QStringLiteral("silent")}, Environment()));
  for (auto& crash : crashes) ASSERT_TRUE(Ended(*crash)) << "a crashed product hangs";
  const QStringList results = WaitForResults(kCrashes);
  EXPECT_EQ(results.filter(QStringLiteral("Result = 0")).size(), 20) << results.join(u'\n').toStdString();
  EXPECT_EQ(results.filter(QStringLiteral("Result = 10")).size(), kCrashes - 20);
  EXPECT_EQ(StoredReports(collector).size(), 20u);
  const QByteArray limit = ReadFileBytes(LimitFile(1));
  EXPECT_TRUE(limit.contains("Count=20\r\n")) << limit.data();
}

// Another user took /tmp/kvCrReps and the per-user name under /tmp first: the user's
// report still goes out, and nothing of it lands in the other user's folders.
TEST_F(HardeningTest, AnotherUsersFoldersInTmpNeitherBlockNorReceiveReports) {
  const TestUser user, other;
  if (!user.Ok() || !other.Ok()) GTEST_SKIP() << user.Error().toStdString() << other.Error().toStdString();
  const Collector& collector = StartCollector();
  ::chmod(QFile::encodeName(certificates_->ca).constData(), 0644);  // the user's Tolvex trusts it

  const QByteArray shared = "/tmp/kvCrReps";
  const QByteArray per_user = QStringLiteral("/tmp/kvTemp-%1").arg(user.Uid()).toLocal8Bit();
  const bool made_shared = !QFileInfo::exists(QString::fromLocal8Bit(shared));
  ASSERT_EQ(other.Run([&] {
    for (const QByteArray& folder : {shared, per_user})
      if (::mkdir(folder.constData(), 0777) == 0 && ::chmod(folder.constData(), 0777) != 0) return 1;
    return 0;
  }),
            0);
  struct stat squat {};
  ASSERT_EQ(::stat(per_user.constData(), &squat), 0);
  ASSERT_EQ(squat.st_uid, other.Uid());

  QStringList env = Environment();
  env << QStringLiteral("TMPDIR=") << QStringLiteral("XDG_RUNTIME_DIR=");
  env.removeFirst();  // the test's own TMPDIR
  Child crash(user.CommandPrefix() + QStringList{Product(1), QStringLiteral("silent")}, env);
  ASSERT_TRUE(Ended(crash));
  const QStringList results = WaitForResults(1, 120000);
  EXPECT_EQ(results, QStringList{QStringLiteral("PrepareAndSendReport: Result = 0")})
      << ReadLogEntries(dir_.File("trace.log")).join(u'\n').toStdString();
  EXPECT_EQ(StoredReports(collector).size(), 1u);
  EXPECT_TRUE(QDir(QString::fromLocal8Bit(per_user))
                  .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
  if (made_shared) {
    EXPECT_TRUE(QDir(QString::fromLocal8Bit(shared))
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
  }

  ::rmdir(per_user.constData());
  if (made_shared) QDir(QString::fromLocal8Bit(shared)).removeRecursively();
  for (const QString& name :
       QDir(QStringLiteral("/tmp")).entryList({QStringLiteral("kvTemp-%1*").arg(user.Uid())}, QDir::Dirs))
    QDir(QStringLiteral("/tmp/") + name).removeRecursively();
}

// The temporary folder went away while the product ran and another user made the name
// again, open to all: the crash's archive never lands in that user's folder, and the
// report goes out.
TEST_F(HardeningTest, ATemporaryFolderThatChangedHandsAfterInstallGetsNothing) {
  const TestUser user, other;
  if (!user.Ok() || !other.Ok()) GTEST_SKIP() << user.Error().toStdString() << other.Error().toStdString();
  const Collector& collector = StartCollector();
  ::chmod(QFile::encodeName(certificates_->ca).constData(), 0644);

  // $TMPDIR is the user's own folder in a place where everybody may make folders.
  const QString shared = dir_.Path() + "shared/";
  const QString temp = shared + "t";
  QDir().mkpath(temp);
  ::chmod(QFile::encodeName(shared).constData(), 01777);
  ASSERT_EQ(::chown(QFile::encodeName(temp).constData(), user.Uid(), user.Gid()), 0);
  ::chmod(QFile::encodeName(temp).constData(), 0700);

  QStringList env = Environment();
  env.removeFirst();  // the test's own TMPDIR
  env << "TMPDIR=" + temp << QStringLiteral("XDG_RUNTIME_DIR=");
  const QString go = dir_.File("go");
  Child crash(user.CommandPrefix() + QStringList{Product(1), "silent", "segv", "after=" + go}, env);
  // Installed once its threads run (they start after install); the crash waits for "go".
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(crash.Pid()));
  for (int waited = 0; waited < 30000 && tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() < 5; waited += 10)
    QThread::msleep(10);

  ASSERT_TRUE(QDir(temp).removeRecursively());
  const QByteArray squat = QFile::encodeName(temp);
  ASSERT_EQ(
      other.Run([&] { return ::mkdir(squat.constData(), 0777) == 0 && ::chmod(squat.constData(), 0777) == 0 ? 0 : 1; }),
      0);
  WriteFileBytes(go, "");

  ASSERT_TRUE(Ended(crash));
  const QStringList results = WaitForResults(1, 120000);
  EXPECT_EQ(results, QStringList{QStringLiteral("PrepareAndSendReport: Result = 0")})
      << ReadLogEntries(dir_.File("trace.log")).join(u'\n').toStdString();
  EXPECT_EQ(StoredReports(collector).size(), 1u);
  EXPECT_TRUE(QDir(temp).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
      << QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString();

  QDir(temp).removeRecursively();
  for (const QString& name :
       QDir(QStringLiteral("/tmp")).entryList({QStringLiteral("kvTemp-%1*").arg(user.Uid())}, QDir::Dirs))
    QDir(QStringLiteral("/tmp/") + name).removeRecursively();
}

// The pids of the running Tolvex processes of the product folder.
std::vector<pid_t> RunningReporters(const QString& tolvex) {
  std::vector<pid_t> pids;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const pid_t pid = entry.toInt(&number);
    if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == tolvex) pids.push_back(pid);
  }
  return pids;
}

// The regular files anywhere under the folder.
QStringList FilesUnder(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  return files;
}

// A server that answers one byte now and then never trips the silence limit; the
// silent upload is still bounded as a whole, ends with result 11 and a trace line, and
// leaves no run folder (the raw dump) behind.
TEST_F(HardeningTest, ASilentUploadToADrippingServerIsAbandonedInBoundedTime) {
  // A 2-second limit gives a bound of 5 x 2 s plus 2 s for the small archive.
  StartCollector(QStringLiteral("drip"), {{QStringLiteral("TestOnlyTimeoutSeconds"), QStringLiteral("2")}});
  QElapsedTimer clock;
  clock.start();
  Child crash({Product(1), QStringLiteral("silent")}, Environment());
  ASSERT_TRUE(Ended(crash));
  const QStringList results = WaitForResults(1, 60000);
  ASSERT_EQ(results, QStringList{QStringLiteral("PrepareAndSendReport: Result = 11")})
      << "still uploading after " << clock.elapsed() << " ms";
  EXPECT_LT(clock.elapsed(), 40000);
  const QStringList trace = ReadLogEntries(dir_.File("trace.log"));
  EXPECT_GE(
      FindEntry(trace, QStringLiteral("SendUsingAllConnectionWays: The upload ran out of its time and is abandoned")),
      0)
      << trace.join(u'\n').toStdString();
  for (int waited = 0; waited < 10000 && !RunningReporters(products_ + "Tolvex").empty(); waited += 10)
    QThread::msleep(10);
  EXPECT_TRUE(RunningReporters(products_ + "Tolvex").empty());
  const QStringList left = FilesUnder(dir_.Path() + "tmp/");
  EXPECT_TRUE(left.filter(QRegularExpression(QStringLiteral("/run-|Dump\\.dmp|ExtraData\\.xml"))).isEmpty())
      << left.join(u' ').toStdString();
  // The report is not lost: running out of time may pass, so its archive waits to be sent.
  EXPECT_EQ(
      trace.filter(QRegularExpression(QStringLiteral("^KeepPendingReport: Report kept to be sent later "))).size(), 1)
      << trace.join(u'\n').toStdString();
  EXPECT_EQ(QDir(dir_.Path() + "state/Tolvex/pending/").entryList({QStringLiteral("*.kvpending")}, QDir::Files).size(),
            1);
}

// A Tolvex killed in the middle of a report leaves the crashed process's memory on disk;
// the next run of the user, whatever its outcome, removes it.
TEST_F(HardeningTest, WhatAKilledRunLeftIsRemovedByTheNextRun) {
  // The upload hangs: the run is killed meanwhile.
  StartCollector(QStringLiteral("silence"));
  const QString temp = dir_.Path() + "tmp/";

  for (const char* killed_at : {"Dump.dmp", "report.kvrep"}) {
    Child crash({Product(1), QStringLiteral("silent")}, Environment());
    bool killed = false;
    for (int waited = 0; waited < 60000 && !killed; waited += 2) {
      if (!FilesUnder(temp).filter(QRegularExpression(QStringLiteral("/%1$").arg(killed_at))).isEmpty()) {
        for (const pid_t pid : RunningReporters(products_ + "Tolvex")) ::kill(pid, SIGKILL);
        killed = true;
      }
      QThread::msleep(2);
    }
    ASSERT_TRUE(killed) << killed_at << " never appeared";
    ASSERT_TRUE(Ended(crash));
    for (int waited = 0; waited < 10000 && !RunningReporters(products_ + "Tolvex").empty(); waited += 10)
      QThread::msleep(10);
    ASSERT_FALSE(FilesUnder(temp).isEmpty()) << killed_at << ": the killed run left nothing to clear";

    // The next run is refused by the daily limit, yet clears up first.
    const qint64 today = QDate(1970, 1, 1).daysTo(QDate::currentDate()) * 86400;
    WriteFileBytes(LimitFile(1), QStringLiteral("[product_1_0000000B]\r\nDate=%1\r\nCount=20\r\n").arg(today).toUtf8());
    const qsizetype before = Results().size();
    Child next({Product(1), QStringLiteral("silent")}, Environment());
    ASSERT_TRUE(Ended(next));
    ASSERT_EQ(WaitForResults(static_cast<int>(before) + 1, 60000).size(), before + 1);
    EXPECT_TRUE(Results().last().endsWith(QStringLiteral("= 10")));
    EXPECT_TRUE(FilesUnder(temp).isEmpty()) << killed_at << ": " << FilesUnder(temp).join(u' ').toStdString();
    QFile::remove(LimitFile(1));
  }
}

}  // namespace
}  // namespace tolvex::test
