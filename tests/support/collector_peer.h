// The project's HTTPS collector (tests/tools/collector.py) as a peer of a test: on
// loopback with a port it picks itself, bounded in time, stopped by its own PID.
#pragma once

#include "support/peer_process.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace tolvex::test {

struct CollectorOptions {
  QString mode = QStringLiteral("ok");  // ok, slow, late, silence, drip or a status such as 500, 302, 503
  bool tls13_only = false;
  uint16_t port = 0;  // 0: a free one the collector picks
  QString cert, key;
  bool store = true;  // false: keep only request.json of each request
};

class Collector {
 public:
  // Stores the n-th request in out_folder/n/; throws when the collector does not come up.
  Collector(const QString& out_folder, const CollectorOptions& options);
  uint16_t port() const { return port_; }
  const QString& out() const { return out_; }
  // Requests completely received (and answered) so far.
  int Received() const;
  // The folder of the n-th request (n from 1), ending in "/".
  QString RequestFolder(int n) const;
  // The folders of all requests begun so far, complete or not, oldest first.
  QStringList Requests() const;

 private:
  QString out_;
  uint16_t port_ = 0;
  std::unique_ptr<PeerProcess> peer_;
};

// One request as the collector stored it: its form fields and the stored "File" part
// (the report archive).
struct StoredReport {
  QMap<QString, QByteArray> fields;
  QString archive;
};
// Reads the request stored in request_folder (one of Collector::Requests()).
StoredReport ReadStoredReport(const QString& request_folder);

}  // namespace tolvex::test
