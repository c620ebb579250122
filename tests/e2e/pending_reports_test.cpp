// Reports kept while the collector is not there and sent once it is: real crashes through
// the real catcher, the real Tolvex, the real HTTPS collector on loopback, and the
// product started again (the catcher's install looks into the pending folder).
#include "support/collector_peer.h"
#include "support/log_file.h"
#include "support/peer_process.h"
#include "support/pipeline_support.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace tolvex::test {
namespace {

const QString kProduct = QStringLiteral(TOLVEX_PRODUCT_DIR "/crashing_product");
const QString kTolvex = QStringLiteral(TOLVEX_PRODUCT_DIR "/Tolvex");

class PendingReportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(dir_.Path() + "tmp");
    certificates_ = std::make_unique<Certificates>(dir_.Path());
    port_ = FreePort();
    Configure({});
  }

  // The registry: the collector's fixed port, retries due at once, a 2-second silence
  // limit, and the extra settings given.
  void Configure(std::vector<std::pair<QString, QString>> extra, bool retry_at_once = true) {
    if (retry_at_once) extra.emplace_back(QStringLiteral("TestOnlyRetrySeconds"), QStringLiteral("0"));
    extra.emplace_back(QStringLiteral("TestOnlyTimeoutSeconds"), QStringLiteral("2"));
    WriteRegistryFile(dir_.File("hklm.reg"), QStringLiteral("127.0.0.1:%1").arg(port_), certificates_->ca, extra);
  }
  // The collector on the fixed port, answering in `mode`; none for "down".
  void StartCollector(const QString& mode) {
    collector_.reset();
    if (mode == QLatin1String("down")) return;
    CollectorOptions options;
    options.cert = certificates_->loopback_cert;
    options.key = certificates_->loopback_key;
    options.mode = mode;
    options.port = port_;
    collector_ = std::make_unique<Collector>(dir_.File(QStringLiteral("stored-%1").arg(++collectors_)), options);
  }
  QStringList Environment() const { return ProductRunEnvironment(dir_) + NoWindowSystem(); }
  QString Pending() const { return dir_.Path() + "state/Tolvex/pending/"; }
  QStringList PendingRecords() const { return QDir(Pending()).entryList({QStringLiteral("*.kvpending")}, QDir::Files); }
  QStringList Trace() const { return ReadLogEntries(dir_.File("trace.log")); }

  // One real crash reported silently; true when its run wrote its result line.
  bool Crash() {
    const qsizetype before = ResultEntries(dir_.File("trace.log")).size();
    Child crash({kProduct, QStringLiteral("silent")}, Environment());
    if (!crash.Wait(120000)) return false;
    return WaitForResultEntries(dir_.File("trace.log"), before + 1, 60000).size() == before + 1;
  }
  // The product starts again (and ends); its catcher starts the sender when anything is pending.
  void StartProduct() {
    Child start({kProduct, QStringLiteral("silent"), QStringLiteral("start")}, Environment());
    ASSERT_TRUE(start.Wait(30000).has_value());
  }
  // Waits (bounded) until the collector stored n reports and nothing is pending.
  bool WaitForDelivery(int n) const {
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
      if (collector_->Received() >= n && PendingRecords().isEmpty() &&
          QDir(Pending()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        return true;
      QThread::msleep(50);
    }
    return false;
  }
  // The stored "File" parts of the collector's requests.
  QList<QByteArray> StoredArchives() const {
    QList<QByteArray> archives;
    for (const QString& folder : collector_->Requests()) {
      const QJsonObject request = QJsonDocument::fromJson(ReadFileBytes(folder + "request.json")).object();
      int index = 0;
      for (const QJsonValue part : request[QStringLiteral("parts")].toArray()) {
        ++index;
        if (part[QStringLiteral("name")].toString() == QLatin1String("File"))
          archives << ReadFileBytes(folder + QStringLiteral("part-%1.bin").arg(index));
      }
    }
    return archives;
  }

  TempDir dir_;
  std::unique_ptr<Certificates> certificates_;
  std::unique_ptr<Collector> collector_;
  uint16_t port_ = 0;
  int collectors_ = 0;
};

// The collector is down, answers 503 or never answers at the crash: the report is kept,
// and the next start of the product sends it, intact and once.
TEST_F(PendingReportsTest, AFailureThatMayPassIsKeptAndSentOnceWhenTheProductStartsAgain) {
  for (const char* mode : {"down", "503", "silence"}) {
    SCOPED_TRACE(mode);
    StartCollector(QLatin1String(mode));
    ASSERT_TRUE(Crash());
    EXPECT_TRUE(ResultEntries(dir_.File("trace.log")).last().endsWith(QStringLiteral("= 11")));
    ASSERT_EQ(PendingRecords().size(), 1) << Trace().join(u'\n').toStdString();
    const QString id = PendingRecords().first().chopped(10);
    const QByteArray kept = ReadFileBytes(Pending() + id + ".kvrep");
    EXPECT_GE(FindEntry(Trace(), QStringLiteral("KeepPendingReport: Report kept to be sent later (%1)").arg(id)), 0);
    EXPECT_EQ(QFileInfo(Pending().chopped(1)).permissions() & 0x0077, 0);  // nothing for group or others
    EXPECT_EQ(QFileInfo(Pending() + id + ".kvrep").permissions() & 0x0077, 0);

    StartCollector(QStringLiteral("ok"));
    StartProduct();
    ASSERT_TRUE(WaitForDelivery(1)) << Trace().join(u'\n').toStdString();
    QThread::msleep(500);  // a second delivery would show by now
    ASSERT_EQ(collector_->Received(), 1);
    EXPECT_EQ(StoredArchives(), QList<QByteArray>{kept});
    EXPECT_GE(FindEntry(Trace(), QStringLiteral("PendingReports: Pending report %1 sent").arg(id)), 0);
  }
  // Each crash was booked against the daily limit once, at the crash, not again when sent.
  const QByteArray limit = ReadFileBytes(dir_.Path() + "allusers/Norvalis/KvExceptions_crashing_product.ini");
  EXPECT_TRUE(limit.contains("Count=3\r\n")) << limit.data();
}

// A later crash's run sends what is pending once its own report is out. The product
// started before anything was kept, so its catcher started no sender.
TEST_F(PendingReportsTest, ALaterCrashsRunSendsWhatIsPendingAfterItsOwnReport) {
  StartCollector(QStringLiteral("down"));
  const QString go = dir_.File("go");
  Child later({kProduct, QStringLiteral("silent"), QStringLiteral("segv"), "after=" + go}, Environment());
  // Installed once its threads run (they start after install); the crash waits for "go".
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(later.Pid()));
  for (int waited = 0; waited < 30000 && tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() < 5; waited += 10)
    QThread::msleep(10);

  ASSERT_TRUE(Crash());
  ASSERT_EQ(PendingRecords().size(), 1) << Trace().join(u'\n').toStdString();
  const QString id = PendingRecords().first().chopped(10);
  const QByteArray kept = ReadFileBytes(Pending() + id + ".kvrep");

  StartCollector(QStringLiteral("ok"));
  const qsizetype before = ResultEntries(dir_.File("trace.log")).size();
  WriteFileBytes(go, "");
  ASSERT_TRUE(later.Wait(120000).has_value());
  ASSERT_EQ(WaitForResultEntries(dir_.File("trace.log"), before + 1, 60000).size(), before + 1);
  ASSERT_TRUE(WaitForDelivery(2)) << Trace().join(u'\n').toStdString();
  EXPECT_EQ(collector_->Received(), 2);
  EXPECT_TRUE(StoredArchives().contains(kept));
  const QStringList trace = Trace();
  const qsizetype own = FindEntry(trace, QStringLiteral("PrepareAndSendReport: Result = 0"));
  const qsizetype pending = FindEntry(trace, QStringLiteral("PendingReports: Pending report %1 sent").arg(id));
  EXPECT_GE(own, 0) << trace.join(u'\n').toStdString();
  EXPECT_GT(pending, own) << trace.join(u'\n').toStdString();
}

// A report that failed waits its time: the product started again at once sends nothing yet.
TEST_F(PendingReportsTest, ARetryWaitsItsTime) {
  Configure({}, false);
  StartCollector(QStringLiteral("down"));
  ASSERT_TRUE(Crash());
  ASSERT_EQ(PendingRecords().size(), 1);
  StartCollector(QStringLiteral("ok"));
  StartProduct();
  QThread::msleep(1500);
  EXPECT_EQ(collector_->Received(), 0);
  EXPECT_EQ(PendingRecords().size(), 1);
}

// A server that refuses the report (400) keeps nothing; so does the off switch.
TEST_F(PendingReportsTest, ARefusalOrTheOffSwitchKeepsNothing) {
  StartCollector(QStringLiteral("400"));
  ASSERT_TRUE(Crash());
  EXPECT_TRUE(PendingRecords().isEmpty());
  EXPECT_EQ(collector_->Received(), 1);

  Configure({{QStringLiteral("KeepUnsentReports"), QStringLiteral("0")}});
  StartCollector(QStringLiteral("down"));
  ASSERT_TRUE(Crash());
  EXPECT_TRUE(PendingRecords().isEmpty());
  EXPECT_GE(FindEntry(Trace(), QStringLiteral("KeepPendingReport: keeping unsent reports is switched off")), 0);
}

// Seven failures keep the newest five; two senders started at once deliver each of them once.
TEST_F(PendingReportsTest, SevenFailuresKeepTheNewestFiveAndTwoSendersDeliverEachOnce) {
  StartCollector(QStringLiteral("down"));
  QStringList kept_ids;
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(Crash());
    const QStringList records = PendingRecords();
    for (const QString& record : records)
      if (!kept_ids.contains(record)) kept_ids << record;
    QThread::msleep(1100);  // each its own second
  }
  ASSERT_EQ(kept_ids.size(), 7);
  EXPECT_EQ(PendingRecords(), kept_ids.mid(2));
  int removed = 0;
  for (const QString& entry : Trace())
    if (entry.startsWith(QLatin1String("PendingReports: Pending report ")) &&
        entry.endsWith(QLatin1String(" removed: more than 5 pending reports")))
      ++removed;
  EXPECT_EQ(removed, 2);

  std::set<QByteArray> kept;
  for (const QString& record : PendingRecords()) kept.insert(ReadFileBytes(Pending() + record.chopped(10) + ".kvrep"));
  // A second per answer: the two senders are at work at the same time.
  StartCollector(QStringLiteral("slow"));
  Child first({kTolvex, QStringLiteral("Action=sendpending")}, Environment());
  Child second({kTolvex, QStringLiteral("Action=sendpending")}, Environment());
  ASSERT_TRUE(first.Wait(120000).has_value());
  ASSERT_TRUE(second.Wait(120000).has_value());
  EXPECT_TRUE(WaitForDelivery(5)) << Trace().join(u'\n').toStdString();
  const QList<QByteArray> stored = StoredArchives();
  EXPECT_EQ(stored.size(), 5);
  EXPECT_EQ(std::set<QByteArray>(stored.begin(), stored.end()), kept);
  // They did meet: one found a report the other was sending.
  bool met = false;
  for (const QString& entry : Trace()) met = met || entry.endsWith(QLatin1String(" is being sent by another run"));
  EXPECT_TRUE(met) << Trace().join(u'\n').toStdString();
}

// Nothing pending: a product start looks once and starts nothing, also when the pending
// folder holds something that is not a report (a stray folder, a stray file).
TEST_F(PendingReportsTest, AProductStartWithNothingPendingStartsNoSender) {
  StartCollector(QStringLiteral("ok"));
  ASSERT_TRUE(QDir().mkpath(Pending() + "leftover"));
  WriteFileBytes(Pending() + "notes.txt", "not a report");
  ASSERT_TRUE(QFile::setPermissions(Pending().chopped(1), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  StartProduct();
  QThread::msleep(500);
  EXPECT_EQ(collector_->Received(), 0);
  EXPECT_TRUE(Trace().isEmpty()) << Trace().join(u'\n').toStdString();
}

}  // namespace
}  // namespace tolvex::test
