// Real peers for the upload tests, all on loopback and bounded in time: tinyproxy and
// microsocks (the HTTPS collector and the certificates are the shared ones of support/);
// and the settings (registry file, settings store file) that point Tolvex at them.
#pragma once

#include "report/report_data.h"
#include "report/send_worker.h"
#include "support/collector_peer.h"
#include "support/peer_process.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"
#include "support/test_scrambler.h"

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tolvex::test {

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
  void SetProgressText(const std::string& text) override { texts.push_back(QString::fromStdString(text)); }
  std::string GetMessage(const std::string& id) const override {
    return id == "msgSending" ? "Sending test..." : std::string();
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
