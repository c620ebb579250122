// Usage: bench_dialog [--runs N] [--product FOLDER]   (default 9 paired rounds after one
// warm-up; the product folder of this build)
// Starts an Xvfb of its own and listens on it for the map notifications of top-level
// windows. Each round starts what the catcher starts for the dialog action (the dialog
// program TolvexDialog, or Tolvex in a product folder without it) from a shell that
// stands for the crashed process, then the floor (a minimal Qt Widgets window,
// dialog_floor, started from the same kind of shell), and takes for each the time from starting the shell to
// the X server's map notification of its first window. The window's owner (_NET_WM_PID)
// is then ended by its own pid, after its peak resident memory (VmHWM) is read.
// The headline runs the product as shipped, logging off, and prints
// "first map p50 X ms floor Z ms ratio R" and the spread of both; then the same paired
// rounds with logging on (every trace line written) print "logging on: first map ...".
#include "support/registry_fixture.h"
#include "support/temp_dir.h"
#include "support/xvfb_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace tolvex;

namespace {

QString g_product = QStringLiteral(TOLVEX_PRODUCT_DIR);

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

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

// The X server's side: map notifications of the root window's children.
class MapListener {
 public:
  explicit MapListener(const QString& display) : c_(xcb_connect(display.toLocal8Bit().constData(), nullptr)) {
    if (xcb_connection_has_error(c_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, 11, "_NET_WM_PID"), nullptr);
    if (atom) pid_atom_ = atom->atom;
    free(atom);
    xcb_flush(c_);
  }
  ~MapListener() { xcb_disconnect(c_); }
  bool ok() const { return !xcb_connection_has_error(c_) && pid_atom_ != XCB_NONE; }

  // Drops the notifications that arrived so far.
  void Drain() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) free(e);
  }
  // Waits for the next map notification; the monotonic ms of its arrival and the window, or -1.
  double WaitForMap(int timeout_ms, xcb_window_t* window) {
    const double deadline = NowMs() + timeout_ms;
    for (;;) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        const bool map = (e->response_type & 0x7f) == XCB_MAP_NOTIFY;
        const double at = NowMs();
        if (map) *window = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
        free(e);
        if (map) return at;
      }
      const double left = deadline - NowMs();
      if (left <= 0 || xcb_connection_has_error(c_)) return -1;
      pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
      poll(&p, 1, static_cast<int>(left) + 1);
    }
  }
  // The window's _NET_WM_PID, or 0.
  qint64 OwnerPid(xcb_window_t window) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, pid_atom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    qint64 pid = 0;
    if (r && xcb_get_property_value_length(r) >= 4) pid = *static_cast<uint32_t*>(xcb_get_property_value(r));
    free(r);
    return pid;
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
  xcb_atom_t pid_atom_ = XCB_NONE;
};

// The floor's shell: it only starts the minimal window.
const char kFloorScript[] = "\"$0\"; exit 0";

struct Run {
  double map_ms = -1;
  long peak_kb = -1;
};

// Starts `script` under /bin/sh ($0 = program) and waits for the first map notification.
Run MeasureOnce(const test::TempDir& dir, const test::XvfbServer& x, MapListener& listener, const QString& program,
                const QString& script, const QString& registry, int index) {
  QProcess shell;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), x.Display());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString());
  env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString());
  env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
  env.insert(QStringLiteral("TMPDIR"), dir.Path());
  env.insert(QStringLiteral("NORVA_HKLM_FILE"), dir.File(registry));
  env.insert(QStringLiteral("NORVA_LOG_FILE"), dir.File(QStringLiteral("trace-%1.log").arg(index)));
  shell.setProcessEnvironment(env);
  listener.Drain();
  const double started = NowMs();
  shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, program});
  Run run;
  xcb_window_t window = 0;
  const double mapped = listener.WaitForMap(20000, &window);
  if (mapped >= 0) {
    run.map_ms = mapped - started;
    const qint64 pid = listener.OwnerPid(window);
    QThread::msleep(300);  // the window settles (fonts, pictures, the foreground request)
    if (pid > 0) {
      run.peak_kb = VmHwmKb(pid);
      kill(static_cast<pid_t>(pid), SIGKILL);  // the window's owner, by its own pid
    }
  }
  if (!shell.waitForFinished(20000)) shell.kill();
  return run;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

struct Series {
  std::vector<double> times, floors, peaks, floor_peaks;
};

// `runs` paired rounds, the program first, with the machine's registry file `registry`.
bool MeasureSeries(const test::TempDir& dir, const test::XvfbServer& x, MapListener& listener, const QString& program,
                   const QString& script, const QString& registry, int runs, Series* series) {
  for (int i = 1; i <= runs; ++i) {
    const Run run = MeasureOnce(dir, x, listener, program, script, registry, i);
    const Run floor =
        MeasureOnce(dir, x, listener, QStringLiteral(DIALOG_FLOOR), QLatin1String(kFloorScript), registry, i);
    if (run.map_ms < 0 || floor.map_ms < 0) {
      std::printf("round %d: no window was mapped within 20 s\n", i);
      return false;
    }
    series->times.push_back(run.map_ms);
    series->floors.push_back(floor.map_ms);
    series->peaks.push_back(static_cast<double>(run.peak_kb) / 1024.0);
    series->floor_peaks.push_back(static_cast<double>(floor.peak_kb) / 1024.0);
  }
  return true;
}

void PrintSeries(const char* label, const Series& s) {
  const double p50 = Percentile(s.times, 0.5), floor_p50 = Percentile(s.floors, 0.5);
  std::printf("%sfirst map p50 %.1f ms floor %.1f ms ratio %.2f\n", label, p50, floor_p50, p50 / floor_p50);
  std::printf("  Tolvex: min %.1f ms, max %.1f ms; floor: min %.1f ms, max %.1f ms\n",
              *std::min_element(s.times.begin(), s.times.end()), *std::max_element(s.times.begin(), s.times.end()),
              *std::min_element(s.floors.begin(), s.floors.end()), *std::max_element(s.floors.begin(), s.floors.end()));
  std::printf("  peak resident memory once mapped: Tolvex median %.1f MiB, floor median %.1f MiB\n",
              Percentile(s.peaks, 0.5), Percentile(s.floor_peaks, 0.5));
}

bool WriteRegistry(const test::TempDir& dir, const QString& name, const QByteArray& text) {
  QFile registry(dir.File(name));
  return registry.open(QIODevice::WriteOnly) && registry.write(text) == text.size();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int runs = 9;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--product") == 0) g_product = QString::fromLocal8Bit(argv[i + 1]);
  }
  test::TempDir dir;
  // The product as shipped writes no trace lines; the second series turns them on.
  const QString logging_off = QStringLiteral("hklm-off.reg");
  const QString logging_on = QStringLiteral("hklm-on.reg");
  const test::RegistryKey switched_off{QStringLiteral("SOFTWARE\\Norva Software GmbH"),
                                       {{QStringLiteral("GenerateDebugOutput"), quint32{0}}}};
  if (!WriteRegistry(dir, logging_off, test::RegistryFileText({switched_off})) ||
      !WriteRegistry(dir, logging_on, test::LoggingOnRegistryText()))
    return 1;
  const test::XvfbServer x;
  MapListener listener(x.Display());
  if (!listener.ok()) return 1;
  // The shell stands for the crashed process: Tolvex only serves its own parent.
  const QString tolvex_script = QStringLiteral(
                                    "\"$0\" Action=sendreportgui ProcessID=$$ ThreadID=1 ExCode=11 "
                                    "exename=/opt/sample/bin/sample FileName=%1report.kvrep; exit 0")
                                    .arg(dir.Path());
  const QString dialog_program = g_product + QStringLiteral("/TolvexDialog");
  const QString tolvex = QFileInfo::exists(dialog_program) ? dialog_program : g_product + QStringLiteral("/Tolvex");
  std::printf("dialog benchmark on Xvfb %s: %s against the floor %s, %d paired rounds after one warm-up\n",
              qPrintable(x.Display()), qPrintable(tolvex), DIALOG_FLOOR, runs);
  MeasureOnce(dir, x, listener, tolvex, tolvex_script, logging_off, 0);
  MeasureOnce(dir, x, listener, QStringLiteral(DIALOG_FLOOR), QLatin1String(kFloorScript), logging_off, 0);
  Series shipped, logged;
  if (!MeasureSeries(dir, x, listener, tolvex, tolvex_script, logging_off, runs, &shipped)) return 1;
  PrintSeries("", shipped);
  if (!MeasureSeries(dir, x, listener, tolvex, tolvex_script, logging_on, runs, &logged)) return 1;
  PrintSeries("logging on: ", logged);
  return 0;
}
