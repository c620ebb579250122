// The connection ways in their order, with settings from the stand-in framework module,
// a real collector and real proxies on loopback.
#include "report/connection_ways.h"

#include "support/log_file.h"
#include "support/upload_peers.h"

#include <gtest/gtest.h>

namespace tolvex::report {
namespace {

// The tests compare whole log entries with these texts, so a way line reworded in the uploader
// must be changed here too.
const QString kSystem = QStringLiteral("SendUsingAllConnectionWays: Trying system proxy");
const QString kUser = QStringLiteral("SendUsingAllConnectionWays: Trying user proxy");
const QString kDirect = QStringLiteral("SendUsingAllConnectionWays: Trying direct connection");

class ConnectionWays : public test::PeersTest {
 protected:
  // The way lines and the uploader's failures, in log order.
  QStringList Ways() const {
    // A failure entry begins with "SendReport" and a line break, followed by details that vary
    // from run to run. It is reduced to the fixed text "SendReport failed", so that a test can
    // compare the whole list for equality.
    QStringList out;
    for (const QString& e : env->Log())
      if (e.startsWith(QLatin1String("SendUsingAllConnectionWays")) || e.startsWith(QLatin1String("SendReport\r\n")))
        out << (e.startsWith(QLatin1String("SendReport\r\n")) ? QStringLiteral("SendReport failed") : e);
    return out;
  }
  // The collector must exist first, because its port becomes part of the server address given to
  // the environment. Each test calls this before it changes a setting or sends.
  void Start() {
    collector = std::make_unique<test::Collector>(dir.File(QStringLiteral("out")), Options());
    env = std::make_unique<test::UploadEnvironment>(dir.Path(), QStringLiteral("localhost:%1").arg(collector->port()),
                                                    certs_->ca);
  }

  // Members are destroyed in reverse order, so the environment that points at the collector goes
  // before the collector does.
  std::unique_ptr<test::Collector> collector;
  std::unique_ptr<test::UploadEnvironment> env;
};

// A way without a setting is passed over silently: neither the system nor the user line may
// appear.
TEST_F(ConnectionWays, BothSettingsEmptyGoesDirect) {
  Start();
  EXPECT_TRUE(SendUsingAllConnectionWays(Report(), nullptr));
  EXPECT_EQ(Ways(), QStringList{kDirect});
  EXPECT_EQ(collector->Received(), 1);
}

TEST_F(ConnectionWays, DeadSystemProxyThenWorkingUserProxyAndNoDirectAttempt) {
  Start();
  test::Tinyproxy proxy(dir.Path(), QStringLiteral("tuser"), QStringLiteral("made-up-pw"), collector->port());
  // The port comes from FreePort(), where the test counts on nobody listening, so this way is
  // tried and fails.
  env->SetConnection(QStringLiteral("SystemConnection"),
                     QStringLiteral("|ID_PROXY||127.0.0.1|%1|||0|0|").arg(test::FreePort()));
  env->SetConnection(
      QStringLiteral("Connection"),
      QStringLiteral("|ID_PROXY|ID_AUTHENTICATION|127.0.0.1|%1|tuser|made-up-pw|0|0|").arg(proxy.port()));
  EXPECT_TRUE(SendUsingAllConnectionWays(Report(), nullptr));
  EXPECT_EQ(Ways(), QStringList({kSystem, "SendReport failed", kUser}));
  // One tunnel and one received report together show that the delivery went through the user proxy
  // and that the failed first way delivered nothing.
  EXPECT_EQ(proxy.Tunnels(), 1);
  EXPECT_EQ(collector->Received(), 1);
  for (const QString& e : env->Log()) EXPECT_FALSE(e.contains(QLatin1String("made-up-pw"))) << e.toStdString();
}

TEST_F(ConnectionWays, FailingSystemProxyWithUserProxyOffGoesDirect) {
  Start();
  env->SetConnection(QStringLiteral("SystemConnection"),
                     QStringLiteral("|ID_PROXY||127.0.0.1|%1|||1|0|").arg(test::FreePort()));
  // The first field is "off" instead of ID_PROXY, so the filled-in address and port are not used
  // and no user line is logged.
  env->SetConnection(QStringLiteral("Connection"), QStringLiteral("|off||127.0.0.1|3128|||0|0|"));
  EXPECT_TRUE(SendUsingAllConnectionWays(Report(), nullptr));
  EXPECT_EQ(Ways(), QStringList({kSystem, "SendReport failed", kDirect}));
}

TEST_F(ConnectionWays, MalformedSettingsAreSkippedAndAllWaysCanFail) {
  Start();
  // Not framed by bars: rejected by the store read, so the way is skipped.
  env->SetConnection(QStringLiteral("SystemConnection"), QStringLiteral("ID_PROXY||127.0.0.1|3128|||0|0|"));
  // The direct way must fail too, so the server address is moved from the collector to a port
  // without a listener.
  env->SetTolvexSetting(QStringLiteral("ReportServer"), QStringLiteral("localhost:%1").arg(test::FreePort()));
  EXPECT_FALSE(SendUsingAllConnectionWays(Report(), nullptr));
  EXPECT_EQ(Ways(), QStringList({kDirect, "SendReport failed"}));
}

TEST_F(ConnectionWays, CancelDuringTheSystemProxyUploadStopsEveryFurtherWay) {
  Start();
  test::Tinyproxy proxy(dir.Path(), QStringLiteral("tuser"), QStringLiteral("made-up-pw"), collector->port());
  const QString through =
      QStringLiteral("|ID_PROXY|ID_AUTHENTICATION|127.0.0.1|%1|tuser|made-up-pw|0|0|").arg(proxy.port());
  // Both settings name the same working proxy. Without the cancel the user way could succeed, so
  // its missing line shows that the cancel ended the sequence.
  env->SetConnection(QStringLiteral("SystemConnection"), through);
  env->SetConnection(QStringLiteral("Connection"), through);
  test::RecordingWorker worker;
  // The threshold is 1 MiB (1048576 bytes) of a 16 MiB report, which puts the cancel well before
  // the end of the upload.
  worker.cancel_after = 1 << 20;
  EXPECT_FALSE(SendUsingAllConnectionWays(Report(16 << 20), &worker));
  EXPECT_TRUE(worker.GetCancelled());
  EXPECT_EQ(Ways(), QStringList({kSystem, "SendReport failed"}));
  // The last recorded progress lies below 16777216, so the upload was cut short and not merely
  // reported as cancelled after it had finished.
  EXPECT_LT(worker.progress.back(), 16 << 20);
}

}  // namespace
}  // namespace tolvex::report
