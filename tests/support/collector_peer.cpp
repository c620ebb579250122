/*
 * Runs the Python collector as a child process and reads back what it has stored on disk. The
 * constructor returns only after the collector has reported its port, so a test can connect at
 * once. Counts and listings look at the output folder anew each time and may change while requests
 * arrive. A listed request may still be incomplete, so Received() should cover it before
 * ReadStoredReport is used on its folder.
 */
#include "support/collector_peer.h"

#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace tolvex::test {

Collector::Collector(const QString& out_folder, const CollectorOptions& options) : out_(out_folder) {
  QStringList args{QStringLiteral(TOLVEX_SOURCE_DIR "/tests/tools/collector.py"),
                   "--port",
                   QString::number(options.port),
                   "--cert",
                   options.cert,
                   "--key",
                   options.key,
                   "--out",
                   out_folder,
                   "--mode",
                   options.mode,
                   "--deadline",
                   "280"};
  if (options.tls13_only) args << QStringLiteral("--tls13-only");
  if (!options.store) args << QStringLiteral("--no-store");
  peer_ = std::make_unique<PeerProcess>(QStringLiteral("python3"), args);
  // The collector prints its port as the first line.
  QProcess& p = peer_->process();
  // Waits for a whole line, so a port number is not read half written, and gives up after 20
  // seconds.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!p.canReadLine() && std::chrono::steady_clock::now() < end) p.waitForReadyRead(200);
  bool ok = false;
  // After a timeout or an early exit the text is no number, ok stays false and the collector's own
  // error output goes into the exception.
  port_ = static_cast<uint16_t>(QString::fromLatin1(p.readLine()).trimmed().toUInt(&ok));
  if (!ok || port_ == 0)
    throw std::runtime_error("collector did not start: " +
                             QString::fromLocal8Bit(p.readAllStandardError()).toStdString());
}

int Collector::Received() const {
  // Stops at the first gap: with requests 1 and 3 done but 2 still open, the result is 1.
  int n = 0;
  while (QFile::exists(RequestFolder(n + 1) + QLatin1String("done"))) ++n;
  return n;
}

QString Collector::RequestFolder(int n) const {
  return out_ + QLatin1Char('/') + QString::number(n) + QLatin1Char('/');
}

QStringList Collector::Requests() const {
  std::vector<int> numbers;
  for (const QString& name : QDir(out_).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool ok = false;
    const int n = name.toInt(&ok);
    if (ok && n > 0) numbers.push_back(n);
  }
  // Sorted as numbers, since by name "10" would come before "2".
  std::sort(numbers.begin(), numbers.end());
  QStringList folders;
  for (int n : numbers) folders << RequestFolder(n);
  return folders;
}

StoredReport ReadStoredReport(const QString& request_folder) {
  const QJsonObject request = QJsonDocument::fromJson(ReadFileBytes(request_folder + "request.json")).object();
  StoredReport report;
  int index = 0;
  for (const QJsonValue part : request[QStringLiteral("parts")].toArray()) {
    // The index rises for every part, the archive included, because the files are numbered by
    // position in the request. Of two fields with the same name the later one stays.
    const QString file = request_folder + QStringLiteral("part-%1.bin").arg(++index);
    const QString name = part[QStringLiteral("name")].toString();
    if (name == QLatin1String("File"))
      report.archive = file;
    else
      report.fields[name] = ReadFileBytes(file);
  }
  return report;
}

}  // namespace tolvex::test
