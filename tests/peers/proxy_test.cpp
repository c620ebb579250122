// Upload attempts through real proxies on loopback: tinyproxy (HTTP tunnel with basic
// authentication) and microsocks (SOCKS5 with user and password).
#include "report/upload.h"

#include "support/env_guard.h"
#include "support/log_file.h"
#include "support/upload_peers.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tolvex::report {
namespace {

class ThroughProxy : public test::PeersTest {
 protected:
  static void SetUpTestSuite() {
    PeersTest::SetUpTestSuite();
    collector_ = new test::Collector(Shared().File(QStringLiteral("out")), Options());
  }
  static void TearDownTestSuite() {
    delete collector_;
    collector_ = nullptr;
    PeersTest::TearDownTestSuite();
  }
  static TProxy Proxy(int32_t type, uint16_t port, bool auth, const char* user, const char* password,
                      int32_t kind = kvpckStandard, bool use = true) {
    return TProxy{use, "127.0.0.1", port, auth, user, password, type, kind};
  }
  void ExpectNoSecretInLog() {
    for (const QString& entry : env.Log())
      for (const char* secret : {"made-up-pw", "wrong-pw", test::kTestRelayPassword})
        EXPECT_FALSE(entry.contains(QLatin1String(secret))) << entry.toStdString();
  }

  static inline test::Collector* collector_ = nullptr;
  test::UploadEnvironment env{dir.Path(), QStringLiteral("localhost:%1").arg(collector_->port()), certs_->ca};
};

TEST_F(ThroughProxy, HttpTunnelWithBasicAuthentication) {
  test::Tinyproxy proxy(dir.Path(), QStringLiteral("tuser"), QStringLiteral("made-up-pw"), collector_->port());
  const int before = collector_->Received();
  TProxy right = Proxy(kvptHttp, proxy.port(), true, "tuser", "made-up-pw");
  EXPECT_TRUE(SendReport(Report(), nullptr, &right)) << env.Log().join('\n').toStdString();
  EXPECT_EQ(proxy.Tunnels(), 1);
  TProxy wrong = Proxy(kvptHttp, proxy.port(), true, "tuser", "wrong-pw");
  EXPECT_FALSE(SendReport(Report(), nullptr, &wrong));
  // Without the switch no credentials go out, even when the record holds them.
  TProxy switched_off = Proxy(kvptHttp, proxy.port(), false, "tuser", "made-up-pw");
  EXPECT_FALSE(SendReport(Report(), nullptr, &switched_off));
  EXPECT_EQ(collector_->Received(), before + 1);
  ExpectNoSecretInLog();
}

TEST_F(ThroughProxy, BasicCredentialsGoWithTheFirstRequestEvenWhenEmpty) {
  const QString heads = dir.File(QStringLiteral("heads.txt"));
  test::PeerProcess recorder(QStringLiteral("python3"),
                             {QStringLiteral(TOLVEX_SOURCE_DIR "/tests/tools/connect_recorder.py"), "--out", heads});
  ASSERT_TRUE(recorder.process().waitForReadyRead(20000));
  const uint16_t port = static_cast<uint16_t>(recorder.process().readLine().trimmed().toUInt());
  const struct {
    TProxy proxy;
    const char* expected;  // the header line of the first (and only) CONNECT
  } cases[] = {
      {Proxy(kvptHttp, port, true, "", ""), "Proxy-Authorization: Basic Og=="},  // ":"
      {Proxy(kvptHttp, port, true, "tuser", "made-up-pw"), "Proxy-Authorization: Basic dHVzZXI6bWFkZS11cC1wdw=="},
      {Proxy(kvptHttp, port, false, "tuser", "made-up-pw"), nullptr},
  };
  for (const auto& c : cases) {
    QFile::remove(heads);
    EXPECT_FALSE(SendReport(Report(), nullptr, &c.proxy));
    const QByteArray head = test::ReadFileBytes(heads);
    EXPECT_EQ(head.count("CONNECT localhost:"), 1) << head.toStdString();
    if (c.expected) {
      EXPECT_TRUE(head.contains(c.expected)) << head.toStdString();
    } else {
      EXPECT_FALSE(head.contains("Proxy-Authorization")) << head.toStdString();
    }
  }
}

TEST_F(ThroughProxy, Socks5WithUserAndPassword) {
  test::Microsocks socks(QStringLiteral("suser"), QStringLiteral("made-up-pw"));
  const struct {
    const char* name;
    TProxy proxy;
    bool sent;
  } cases[] = {
      {"right credentials", Proxy(kvptSocks, socks.port(), true, "suser", "made-up-pw"), true},
      {"wrong password", Proxy(kvptSocks, socks.port(), true, "suser", "wrong-pw"), false},
      {"authentication off sends none", Proxy(kvptSocks, socks.port(), false, "suser", "made-up-pw"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(SendReport(Report(), nullptr, &c.proxy), c.sent) << c.name;
  ExpectNoSecretInLog();
}

TEST_F(ThroughProxy, Socks5OffersUserAndPasswordOnlyWithCredentials) {
  // 00 no authentication, 02 user and password; never another method (such as the
  // system's Kerberos tickets) that the record does not ask for.
  const QString greetings = dir.File(QStringLiteral("greetings.txt"));
  test::PeerProcess recorder(
      QStringLiteral("python3"),
      {QStringLiteral(TOLVEX_SOURCE_DIR "/tests/tools/connect_recorder.py"), "--socks", "--out", greetings});
  ASSERT_TRUE(recorder.process().waitForReadyRead(20000));
  const uint16_t port = static_cast<uint16_t>(recorder.process().readLine().trimmed().toUInt());
  const struct {
    const char* name;
    TProxy proxy;
    const char* methods;
  } cases[] = {
      {"no authentication", Proxy(kvptSocks, port, false, "suser", "made-up-pw"), "methods 00\n"},
      {"user and password", Proxy(kvptSocks, port, true, "suser", "made-up-pw"), "methods 00 02\n"},
      {"relay", Proxy(kvptSocks, port, false, "", "", kvpckNorvaRelay), "methods 00 02\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(greetings);
    EXPECT_FALSE(SendReport(Report(), nullptr, &c.proxy));
    EXPECT_EQ(test::ReadFileBytes(greetings).toStdString(), c.methods);
  }
}

TEST_F(ThroughProxy, RelayKindUsesTheRelayCredentials) {
  test::Microsocks relay(QStringLiteral("kdm.proxy.user"), QLatin1String(test::kTestRelayPassword));
  // Even with authentication off and other credentials in the record.
  const TProxy proxy = Proxy(kvptSocks, relay.port(), false, "someone", "made-up-pw", kvpckNorvaRelay);
  EXPECT_TRUE(SendReport(Report(), nullptr, &proxy)) << env.Log().join('\n').toStdString();
  env.SetTolvexSetting(QStringLiteral("RelayPassword"), QString());  // a missing setting fails the attempt
  EXPECT_FALSE(SendReport(Report(), nullptr, &proxy));
  ExpectNoSecretInLog();
}

TEST_F(ThroughProxy, RecordsThatMeanNoProxyConnectDirectly) {
  const uint16_t dead = test::FreePort();
  // Proxies of the environment are never used: direct means direct.
  const std::string dead_url = "http://127.0.0.1:" + std::to_string(dead);
  test::EnvGuard https_proxy("https_proxy", dead_url), all_proxy("ALL_PROXY", dead_url);
  const struct {
    const char* name;
    TProxy proxy;
  } cases[] = {
      {"SOCKS switched off", Proxy(kvptSocks, dead, true, "u", "p", kvpckStandard, false)},
      {"HTTP switched off", Proxy(kvptHttp, dead, false, "", "", kvpckStandard, false)},
      {"unknown type", Proxy(7, dead, false, "", "")},
      {"relay of an unknown type", Proxy(2, dead, false, "", "", kvpckNorvaRelay)},
  };
  for (const auto& c : cases) EXPECT_TRUE(SendReport(Report(), nullptr, &c.proxy)) << c.name;
  // A proxy that is on but dead is tried, not skipped.
  const TProxy dead_proxy = Proxy(kvptHttp, dead, false, "", "");
  EXPECT_FALSE(SendReport(Report(), nullptr, &dead_proxy));
}

}  // namespace
}  // namespace tolvex::report
