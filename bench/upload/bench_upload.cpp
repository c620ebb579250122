// Usage: bench_upload [MB ...]   (default 1 10 100; each size is run three times)
// Posts archives of the given sizes over loopback TLS to the collector, once with
// Tolvex's uploader (in a child process of its own) and once with the curl tool
// posting the same form, alternately; prints the best wall time of each, their ratio
// and the uploader's peak resident memory.
#include "app/events_container.h"
#include "report/upload.h"
#include "support/upload_peers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstring>

using namespace tolvex;

namespace {

long StatusKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ')[0].toLong();
  return -1;
}

// A worker that only takes the work events, as the dialog's worker does.
class QuietWorker : public report::ISendReportWorker {
 public:
  bool GetCancelled() const override { return false; }
  void SetProgressMax(int32_t value) override { max_ = value; }
  void SetProgress(int32_t value) override { now_ = value; }
  void SetProgressText(const std::string&) override {}
  std::string GetMessage(const std::string&) const override { return {}; }

 private:
  int32_t max_ = 0, now_ = 0;
};

// Child: one upload; prints "<ok> <peak kB> <upload ms>".
int UploadOnce(const QString& archive, const QString& server, const QString& ca, const QString& folder) {
  QDir().mkpath(folder);
  test::UploadEnvironment env(folder, server, ca);
  report::TReportData r;
  r.FileName = archive.toStdString();
  r.ExeName = "/usr/bin/true";
  QuietWorker worker;  // the work events run as in the dialog
  app::TEventsContainerScope holder;
  QElapsedTimer clock;
  clock.start();
  const bool ok = report::SendReport(r, &worker, nullptr);
  const qint64 ms = clock.elapsed();
  std::printf("%d %ld %lld\n", ok ? 1 : 0, StatusKb("VmHWM:"), ms);
  return ok ? 0 : 1;
}

qint64 Run(const QString& program, const QStringList& args, QByteArray* out) {
  QProcess p;
  QElapsedTimer clock;
  clock.start();
  p.start(program, args);
  if (!p.waitForFinished(600000) || p.exitCode() != 0) {
    std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
    return -1;
  }
  if (out) *out = p.readAllStandardOutput();
  return clock.elapsed();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments();
  if (args.size() == 6 && args[1] == QLatin1String("--one")) return UploadOnce(args[2], args[3], args[4], args[5]);

  QList<int> sizes;
  for (int i = 1; i < args.size(); ++i) sizes << args[i].toInt();
  if (sizes.isEmpty()) sizes = {1, 10, 100};
  constexpr int kRuns = 3;

  test::TempDir dir;
  test::Certificates certs(dir.Path());
  test::CollectorOptions options;
  options.cert = certs.server_cert;
  options.key = certs.server_key;
  options.store = false;
  test::Collector collector(dir.File(QStringLiteral("out")), options);
  const QString server = QStringLiteral("localhost:%1").arg(collector.port());
  const QString url = QStringLiteral("https://%1/support/faultdumps").arg(server);
  // curl trusts what Tolvex trusts: the system's roots and the test root.
  const QString bundle = dir.File(QStringLiteral("bundle.pem"));
  test::WriteFileBytes(bundle, test::ReadFileBytes(QStringLiteral("/etc/ssl/certs/ca-certificates.crt")) +
                                   test::ReadFileBytes(certs.ca));

  // Process: whole program runs (start-up included); transfer: the upload call alone
  // and curl's own time_total.
  std::printf("%8s %14s %14s %8s %15s %15s %8s %15s\n", "size MB", "Tolvex proc ms", "curl proc ms", "ratio",
              "Tolvex xfer ms", "curl xfer ms", "ratio", "Tolvex peak kB");
  for (const int mb : sizes) {
    const QString archive = dir.File(QStringLiteral("report-%1.kvrep").arg(mb));
    test::WriteArchive(archive, qint64(mb) << 20);
    qint64 best_tolvex = -1, best_curl = -1;
    double xfer_tolvex = -1, xfer_curl = -1;
    long peak = 0;
    for (int run = 0; run < kRuns; ++run) {
      QByteArray out;
      const qint64 t =
          Run(QCoreApplication::applicationFilePath(),
              {"--one", archive, server, certs.ca, dir.File(QStringLiteral("env-%1-%2/").arg(mb).arg(run))}, &out);
      if (t < 0) return 1;
      const QList<QByteArray> fields = out.trimmed().split(' ');
      peak = std::max(peak, fields.value(1).toLong());
      const double x = fields.value(2).toDouble();
      xfer_tolvex = xfer_tolvex < 0 ? x : std::min(xfer_tolvex, x);
      best_tolvex = best_tolvex < 0 ? t : std::min(best_tolvex, t);
      QStringList form;
      form << "-F"
           << "File=@" + archive + ";type=multipart/form-data;filename=report.kvrep;encoder=binary";
      for (const char* name :
           {"IssueDescription", "UserEmail", "ExceptionCode", "BinaryName", "BinaryVersion", "DateTime"})
        form << "-F" << QString::fromLatin1(name) + "=x;type=text/plain;encoder=binary";
      QByteArray curl_out;
      const qint64 c = Run(QStringLiteral("curl"),
                           QStringList{"-sS", "-o", "/dev/null", "-w", "%{time_total}", "--http1.1", "--cacert", bundle,
                                       "-H", "Expect:", "-H", "Auth-Key: x", "-H", "Api-Version: 2.5", url} +
                               form,
                           &curl_out);
      if (c < 0) return 1;
      const double cx = curl_out.trimmed().toDouble() * 1000.0;
      xfer_curl = xfer_curl < 0 ? cx : std::min(xfer_curl, cx);
      best_curl = best_curl < 0 ? c : std::min(best_curl, c);
    }
    std::printf("%8d %14lld %14lld %8.2f %15.0f %15.0f %8.2f %15ld\n", mb, best_tolvex, best_curl,
                double(best_tolvex) / double(std::max<qint64>(best_curl, 1)), xfer_tolvex, xfer_curl,
                xfer_tolvex / std::max(xfer_curl, 1.0), peak);
    std::fflush(stdout);
    QFile::remove(archive);
  }
  return 0;
}
