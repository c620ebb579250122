// Real peers for the upload tests, all on loopback and bounded in time: the HTTPS
// collector (tests/tools/collector.py), tinyproxy, microsocks; the certificates they
// use; and the settings (registry file, settings store file) that point Tolvex at them.
#pragma once

#include "report/report_data.h"
#include "report/send_worker.h"
#include "support/temp_dir.h"
#include "support/test_scrambler.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tolvex::test {

// A port nobody listens on at the moment of the call.
uint16_t FreePort();
bool WaitForPort(uint16_t port, int timeout_ms);

// A process of a test: started bounded by a deadline, stopped by its own PID.
class PeerProcess {
 public:
  PeerProcess(const QString& program, const QStringList& args, int deadline_seconds = 300);
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;
  QProcess& process() { return process_; }
  bool Running() const { return process_.state() == QProcess::Running; }

 private:
  QProcess process_;
};

// A root CA and server certificates made with the openssl tool.
struct Certificates {
  explicit Certificates(const QString& folder);
  QString ca;           // the test root (given to Tolvex as TrustedCAFile)
  QString server_cert;  // for "localhost", signed by the test root
  QString server_key;
  QString other_host_cert;  // for "other.example", signed by the test root
  QString other_host_key;
  QString untrusted_cert;  // for "localhost", self-signed
  QString untrusted_key;
};

struct CollectorOptions {
  QString mode = QStringLiteral("ok");
  bool tls13_only = false;
  QString cert, key;
  bool store = true;
};

class Collector {
 public:
  Collector(const QString& out_folder, const CollectorOptions& options);
  uint16_t port() const { return port_; }
  const QString& out() const { return out_; }
  // Requests completely received so far.
  int Received() const;
  QString RequestFolder(int n) const;

 private:
  QString out_;
  uint16_t port_ = 0;
  std::unique_ptr<PeerProcess> peer_;
};

// tinyproxy with basic authentication, allowed to tunnel to one port.
class Tinyproxy {
 public:
  Tinyproxy(const QString& folder, const QString& user, const QString& password, uint16_t connect_port);
  uint16_t port() const { return port_; }
  // CONNECT requests the proxy logged.
  int Tunnels() const;

 private:
  QString log_;
  uint16_t port_ = 0;
  std::unique_ptr<PeerProcess> peer_;
};

class Microsocks {
 public:
  Microsocks(const QString& user, const QString& password);
  uint16_t port() const { return port_; }

 private:
  uint16_t port_ = 0;
  std::unique_ptr<PeerProcess> peer_;
};

// The made-up upload key the collector expects.
inline constexpr char kTestUploadKey[] = "made-up-upload-key-0123456789abcd";
inline constexpr char kTestRelayPassword[] = "relay-made-up1";

// Writes the HKLM registry file (logging on, Tolvex settings) and the settings-store
// file, and points the process at them; the log goes to log.txt in the folder.
class UploadEnvironment {
 public:
  UploadEnvironment(const QString& folder, const QString& report_server, const QString& trusted_ca);
  ~UploadEnvironment();
  void SetTolvexSetting(const QString& name, const QString& value);
  // A value of section "Settings" / of any section in the settings-store file.
  void SetConnection(const QString& ident, const QString& value) { SetStoreValue("Settings", ident, value); }
  void SetStoreValue(const QString& section, const QString& ident, const QString& value);
  QStringList Log() const;
  QString log_path() const { return folder_ + QStringLiteral("log.txt"); }

 private:
  void WriteRegistry() const;
  void WriteSettings() const;
  QString folder_;
  std::vector<std::pair<QString, QString>> tolvex_;
  std::vector<std::pair<QString, QString>> store_;  // "[section]" + ident, value
};

// A send worker of the tests' own: records progress, cancels after a number of bytes.
class RecordingWorker : public report::ISendReportWorker {
 public:
  bool GetCancelled() const override { return cancelled_; }
  void SetProgressMax(int32_t value) override;
  void SetProgress(int32_t value) override;
  void SetProgressText(const QString& text) override { texts.push_back(text); }
  QString GetMessage(const QString& id) const override {
    return id == QLatin1String("msgSending") ? QStringLiteral("Sending test...") : QString();
  }
  int64_t cancel_after = -1;  // cancel once progress passes this value
  std::vector<int32_t> maxima;
  std::vector<int32_t> progress;
  std::vector<QString> texts;

 private:
  std::atomic<bool> cancelled_{false};
};

// A report whose archive is `size` bytes of a repeating pattern at path.
void WriteArchive(const QString& path, qint64 size);

// A fixture whose suite shares one set of certificates (made once, they are slow to make),
// with a fresh folder for each test.
class PeersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // A collector serving the localhost certificate of the test root.
  static CollectorOptions Options(const QString& mode = QStringLiteral("ok"));
  // A folder for the whole suite.
  static const TempDir& Shared() { return *shared_; }
  // A report of this program whose archive of `archive_size` bytes lies in dir.
  report::TReportData Report(qint64 archive_size = 100000) const;

  static inline TempDir* shared_ = nullptr;
  static inline Certificates* certs_ = nullptr;
  TempDir dir;
};

}  // namespace tolvex::test
