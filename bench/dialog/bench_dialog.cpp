// Usage: bench_dialog [runs]   (default 7, after one warm-up run)
// Starts an Xvfb of its own, then starts Tolvex with the dialog action from a shell that
// stands for the crashed process, and measures the time from starting it to the dialog's
// first paint (the trace line "TfrmDumpOptions: first paint") and Tolvex's peak resident
// memory (VmHWM) while the dialog is shown. Prints the median, minimum and maximum.
#include "support/registry_fixture.h"
#include "support/temp_dir.h"
#include "support/xvfb_server.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolvex;

namespace {

struct Run {
  qint64 first_paint_ms = -1;
  long peak_kb = -1;
};

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

long VmHwmKb(qint64 pid) {
  for (const QByteArray& line : ReadAll(QStringLiteral("/proc/%1/status").arg(pid)).split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ')[0].toLong();
  }
  return -1;
}

Run MeasureOnce(const test::TempDir& dir, const test::XvfbServer& x, int index) {
  const QString log = dir.File(QStringLiteral("trace-%1.log").arg(index));
  QProcess shell;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), x.Display());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString());
  env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString());
  env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
  env.insert(QStringLiteral("TMPDIR"), dir.Path());
  env.insert(QStringLiteral("NORVA_HKLM_FILE"), dir.File(QStringLiteral("hklm.reg")));
  env.insert(QStringLiteral("NORVA_LOG_FILE"), log);
  shell.setProcessEnvironment(env);
  // The shell stands for the crashed process: Tolvex only serves its own parent.
  const QStringList args{QStringLiteral("-c"),
                         QStringLiteral("\"$0\" Action=sendreportgui ProcessID=$$ ThreadID=1 ExCode=11 "
                                        "exename=/opt/sample/bin/sample FileName=%1report.kvrep; exit 0")
                             .arg(dir.Path()),
                         QStringLiteral(TOLVEX_PRODUCT_DIR "/Tolvex")};
  const qint64 started = QDateTime::currentMSecsSinceEpoch();
  shell.start(QStringLiteral("/bin/sh"), args);
  Run run;
  static const QRegularExpression kPaint(
      QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}) \\[(\\d+)\\] TfrmDumpOptions: first paint"),
      QRegularExpression::MultilineOption);
  const QDeadlineTimer deadline(20000);
  QRegularExpressionMatch match;
  while (!deadline.hasExpired()) {
    match = kPaint.match(QString::fromUtf8(ReadAll(log)));
    if (match.hasMatch()) break;
    QThread::msleep(2);
  }
  if (match.hasMatch()) {
    const QDateTime painted = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    run.first_paint_ms = painted.toMSecsSinceEpoch() - started;
    const qint64 pid = match.captured(2).toLongLong();
    QThread::msleep(300);  // the dialog settles (fonts, pictures, the foreground request)
    run.peak_kb = VmHwmKb(pid);
    kill(static_cast<pid_t>(pid), SIGKILL);  // Tolvex, by its own pid
  }
  if (!shell.waitForFinished(20000)) shell.kill();
  return run;
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
  test::TempDir dir;
  QFile registry(dir.File(QStringLiteral("hklm.reg")));
  if (!registry.open(QIODevice::WriteOnly) || registry.write(test::LoggingOnRegistryText()) < 0) return 1;
  registry.close();
  const test::XvfbServer x;
  std::printf("dialog benchmark on Xvfb %s, %d runs after one warm-up\n", qPrintable(x.Display()), runs);
  MeasureOnce(dir, x, 0);
  std::vector<qint64> times;
  std::vector<long> peaks;
  for (int i = 1; i <= runs; ++i) {
    const Run run = MeasureOnce(dir, x, i);
    if (run.first_paint_ms < 0) {
      std::printf("run %d: the dialog was not painted within 20 s\n", i);
      return 1;
    }
    times.push_back(run.first_paint_ms);
    peaks.push_back(run.peak_kb);
  }
  const qint64 median = Median(times);
  std::printf("start to first paint: median %lld ms, min %lld ms, max %lld ms (goal <= 300 ms: %s)\n",
              static_cast<long long>(median), static_cast<long long>(*std::min_element(times.begin(), times.end())),
              static_cast<long long>(*std::max_element(times.begin(), times.end())), median <= 300 ? "met" : "missed");
  std::printf("peak resident memory while the dialog is shown: median %.1f MiB, max %.1f MiB\n", Median(peaks) / 1024.0,
              *std::max_element(peaks.begin(), peaks.end()) / 1024.0);
  return 0;
}
