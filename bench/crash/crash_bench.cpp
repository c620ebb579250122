// Crash benchmark: the sample product (build/product/crashing_product, with the real
// catcher) crashes, the real Tolvex next to it dumps, packs and uploads the report to
// the project's HTTPS collector on loopback. Prints, from the moment of the fault:
// - when the product is gone (reaped) and when the collector has stored the report,
//   median and 95th percentile over crashes one after another with logging off (as
//   shipped), each beside its floor measured in the same run, in paired rounds: the
//   same product and catcher starting a trivial reporter that only ends the product
//   ("fault->gone ... floor"), and one that ends it and becomes curl posting the same
//   archive to the same collector with the same trust ("fault->stored ... floor");
// - the same with logging on;
// - from the logging-on series, where the time goes: each pipeline step's trace line
//   against the fault (the log stamps lines to the millisecond);
// - the time until the last of several simultaneous crashes is stored.
// The fault is stamped inside the product by a small preloaded library (fault_stamp.c).
//
// crash_bench [--crashes N] [--simultaneous M] [--product FOLDER]
//   defaults: 20, 8 and this build's product folder (another build's folder measures
//   that build's catcher and Tolvex)
#include "support/collector_peer.h"
#include "support/registry_fixture.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"
#include "support/test_scrambler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern char** environ;

using namespace tolvex::test;

namespace {

// Made up for the benchmark; never a real key or password.
constexpr char kUploadKey[] = "made-up-upload-key-for-bench-0001";
constexpr char kArchivePassword[] = "made-up-pw12";
constexpr double kCrashDeadlineMs = 60000;

std::string g_product = TOLVEX_PRODUCT_DIR;
// The folder of the product that crashes in the series being run (Tolvex's or a floor's).
std::string g_crashing = TOLVEX_PRODUCT_DIR;

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Crash {
  pid_t pid = -1;
  int out_fd = -1;
  int pid_fd = -1;  // readable once the product has ended, so its end wakes the wait at once
  std::string out;
  double started = -1;     // monotonic ms
  double fault = -1;       // monotonic ms
  double fault_real = -1;  // real-time ms since 1970
  double gone = -1;
  double stored = -1;
  int status = 0;
  QString log;
};

// Starts the product with its output on a pipe; extra entries replace or add variables.
bool Start(Crash* crash, const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('=') + 1);
    if (std::none_of(extra.begin(), extra.end(), [&](const std::string& x) { return x.rfind(name, 0) == 0; }))
      env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = g_crashing + "/crashing_product", mode = "silent";
  char* argv[] = {program.data(), mode.data(), nullptr};
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  crash->started = NowMs();
  crash->pid = fork();
  if (crash->pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  close(out[1]);
  crash->out_fd = out[0];
  crash->pid_fd = static_cast<int>(syscall(SYS_pidfd_open, crash->pid, 0));
  fcntl(crash->out_fd, F_SETFL, O_NONBLOCK);
  return crash->pid > 0;
}

// Reporters this process has adopted (as their subreaper) that have not ended yet.
int ReportersLeft() {
  int left = 0;
  const std::string me = " " + std::to_string(getpid()) + " ";
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    if (pid.isEmpty() || !pid[0].isDigit()) continue;
    QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const std::string text = stat.readAll().toStdString();
    // "<pid> (<comm>) <state> <ppid> ...": a zombie is as good as gone (reaped next).
    const size_t close = text.rfind(')');
    if ((text.find("(Tolvex)") == std::string::npos && text.find("(curl)") == std::string::npos) ||
        close == std::string::npos)
      continue;
    if (text.compare(close + 2, 1, "Z") != 0 && text.compare(close + 3, me.size(), me) == 0) ++left;
  }
  return left;
}

// Follows the crashes until each is stored (or the deadline passes). Requests are
// counted in the collector's folder; the n-th new stored request is credited to the
// n-th crash still waiting, which is exact for one crash at a time. Orphaned reporters
// are reaped here too (this process is their subreaper).
void Follow(std::vector<Crash>& crashes, const Collector& collector, int stored_before, bool stores = true) {
  const double deadline = NowMs() + kCrashDeadlineMs;
  int credited = stored_before;
  for (;;) {
    // The product's end is timed when it happens, not at the next look: the floor's is
    // little more than a millisecond, and a look every millisecond would add half of one.
    std::vector<pollfd> fds;
    for (Crash& c : crashes) {
      if (c.out_fd >= 0) fds.push_back({c.out_fd, POLLIN, 0});
      if (c.pid_fd >= 0) fds.push_back({c.pid_fd, POLLIN, 0});
    }
    poll(fds.data(), fds.size(), 1);
    const double now = NowMs();
    for (Crash& c : crashes) {
      if (c.out_fd < 0) continue;
      char buffer[256];
      ssize_t n;
      while ((n = read(c.out_fd, buffer, sizeof buffer)) > 0) c.out.append(buffer, static_cast<size_t>(n));
      unsigned long long mono = 0, real = 0;
      if (c.fault < 0 && std::sscanf(c.out.c_str(), "FAULT %llu %llu", &mono, &real) == 2) {
        c.fault = static_cast<double>(mono) / 1e6;
        c.fault_real = static_cast<double>(real) / 1e6;
      }
      if (n == 0) close(c.out_fd), c.out_fd = -1;
    }
    int status = 0;
    pid_t reaped;
    while ((reaped = waitpid(-1, &status, WNOHANG | __WALL)) > 0)
      for (Crash& c : crashes)
        if (c.pid == reaped) {
          c.gone = now, c.status = status;
          if (c.pid_fd >= 0) close(c.pid_fd), c.pid_fd = -1;
        }
    for (const int received = collector.Received(); credited < received; ++credited)
      for (Crash& c : crashes)
        if (c.stored < 0) {
          c.stored = now;
          break;
        }
    const bool all =
        !stores || std::all_of(crashes.begin(), crashes.end(), [](const Crash& c) { return c.stored >= 0; });
    if ((all && std::all_of(crashes.begin(), crashes.end(), [](const Crash& c) { return c.gone >= 0; })) ||
        now > deadline)
      break;
  }
  // The reporters end right after the upload; wait for them so the next crash runs alone.
  const double end = NowMs() + 10000;
  while (ReportersLeft() > 0 && NowMs() < end) {
    while (waitpid(-1, nullptr, WNOHANG | __WALL) > 0) {
    }
    usleep(1000);
  }
  for (Crash& c : crashes) {
    if (c.out_fd >= 0) close(c.out_fd), c.out_fd = -1;
    if (c.pid_fd >= 0) close(c.pid_fd), c.pid_fd = -1;
  }
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size())));
  return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

// Real-time ms of each step's first trace line, keyed by the step.
std::map<std::string, double> StepTimes(const QString& log_path) {
  static const QRegularExpression line(
      QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}) \\[\\d+\\] (.*)$"));
  static const char* const kSteps[] = {
      "Preparing folder",   "Checking reports limit",       "Getting dump",    "Saving extra info",
      "Compressing report", "Initializaing settings store", "Server responce", "PrepareAndSendReport: Result"};
  std::map<std::string, double> times;
  QFile file(log_path);
  if (!file.open(QIODevice::ReadOnly)) return times;
  for (const QString& text : QString::fromUtf8(file.readAll()).split(u'\n')) {
    const auto m = line.match(text);
    if (!m.hasMatch()) continue;
    const QDateTime at = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const double ms = static_cast<double>(at.toMSecsSinceEpoch());
    if (!times.count("first line")) times["first line"] = ms;
    for (const char* step : kSteps)
      if (m.captured(2).startsWith(QLatin1String(step)) && !times.count(step)) times[step] = ms;
  }
  return times;
}

struct Setup {
  QString root;
  QString hklm_off, hklm_on;
};

std::vector<std::string> Environment(const Setup& s, const QString& tag, bool logging) {
  const auto path = [&](const QString& name) { return (s.root + name).toStdString(); };
  QDir().mkpath(s.root + "allusers-" + tag);  // a fresh daily limit for every crash
  return {"TMPDIR=" + path("tmp"),
          "NORVA_ALLUSERS_DIR=" + path("allusers-" + tag),
          "NORVA_HKLM_FILE=" + (logging ? s.hklm_on : s.hklm_off).toStdString(),
          "NORVA_HKCU_FILE=" + path("hkcu.reg"),
          "NORVA_LOG_FILE=" + path("trace-" + tag + ".log"),
          "NORVA_SETTINGS_FILE=" + path("settings.ini"),
          "QT_QPA_PLATFORM=",
          "DISPLAY=",
          "WAYLAND_DISPLAY=",
          "LD_PRELOAD=" FAULT_STAMP_LIBRARY};
}

std::vector<double> Since(const std::vector<Crash>& crashes, double Crash::*until) {
  std::vector<double> out;
  for (const Crash& c : crashes)
    if (c.fault >= 0 && c.*until >= 0) out.push_back(c.*until - c.fault);
  return out;
}

// One figure against its floor: "<name> p50 X ms p95 Y ms floor Z ms ratio R".
void PrintRatio(const char* name, const std::vector<double>& values, const std::vector<double>& floor) {
  const double p50 = Percentile(values, 0.5), floor_p50 = Percentile(floor, 0.5);
  std::printf("%s p50 %.1f ms p95 %.1f ms floor %.1f ms ratio %.2f  (%zu and %zu crashes)\n", name, p50,
              Percentile(values, 0.95), floor_p50, p50 / floor_p50, values.size(), floor.size());
}

void PrintSeries(const char* title, const std::vector<Crash>& crashes) {
  std::vector<double> gone, stored;
  int missing = 0;
  for (const Crash& c : crashes) {
    if (c.fault < 0 || c.gone < 0 || c.stored < 0) {
      ++missing;
      continue;
    }
    gone.push_back(c.gone - c.fault);
    stored.push_back(c.stored - c.fault);
  }
  std::printf(
      "%s: %zu crashes one after another%s\n", title, crashes.size(),
      missing ? (" (" + std::to_string(missing) + " not measured: no stamp, not ended or not stored)").c_str() : "");
  const double gone_median = Percentile(gone, 0.5), stored_median = Percentile(stored, 0.5);
  std::printf(
      "  product gone after the fault:    median %7.1f ms, 95th percentile %7.1f ms (goal: median <= 100 ms, %s)\n",
      gone_median, Percentile(gone, 0.95), gone_median <= 100 ? "met" : "MISSED");
  std::printf(
      "  report stored after the fault:   median %7.1f ms, 95th percentile %7.1f ms (goal: median <= 300 ms, %s)\n",
      stored_median, Percentile(stored, 0.95), stored_median <= 300 ? "met" : "MISSED");
}

void PrintBreakdown(const std::vector<Crash>& crashes) {
  static const char* const kOrder[] = {"first line",
                                       "Preparing folder",
                                       "Checking reports limit",
                                       "Getting dump",
                                       "Saving extra info",
                                       "Compressing report",
                                       "Initializaing settings store",
                                       "Server responce",
                                       "PrepareAndSendReport: Result"};
  static const char* const kMeaning[] = {"Tolvex started: exec, libraries, log facade start-up",
                                         "start-up done: command line, parent check, settings",
                                         "working folder ready",
                                         "daily limit checked",
                                         "dump written and the product ended",
                                         "extra data written",
                                         "archive packed",
                                         "settings store up; TLS connect and upload done",
                                         "answer logged; working files removed"};
  std::map<std::string, std::vector<double>> offsets;
  std::vector<double> gone;
  for (const Crash& c : crashes) {
    if (c.fault_real < 0) continue;
    for (const auto& [step, ms] : StepTimes(c.log)) offsets[step].push_back(ms - c.fault_real);
    if (c.gone >= 0) gone.push_back(c.gone - c.fault);
  }
  std::printf("  where the time goes (median ms after the fault; the log stamps to the millisecond):\n");
  double previous = 0;
  for (size_t i = 0; i < sizeof kOrder / sizeof kOrder[0]; ++i) {
    const double at = Percentile(offsets[kOrder[i]], 0.5);
    std::printf("    %8.1f  (+%6.1f)  %-30s %s\n", at, at - previous, kOrder[i], kMeaning[i]);
    previous = at;
  }
  std::printf("    product reaped by its parent at %.1f ms\n", Percentile(gone, 0.5));
}

}  // namespace

int main(int argc, char** argv) {
  int sequential = 20, simultaneous = 8;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--crashes") == 0) sequential = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--simultaneous") == 0) simultaneous = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--product") == 0) g_product = argv[i + 1];
  }
  // Reporters outlive the products they report; they become this process's children.
  prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);

  TempDir dir;
  Setup s;
  s.root = dir.Path();
  QDir().mkpath(s.root + "tmp");
  const Certificates certificates(s.root);
  CollectorOptions options;
  options.cert = certificates.loopback_cert;
  options.key = certificates.loopback_key;
  Collector collector(s.root + "stored", options);
  TolvexSettings settings{{QStringLiteral("ReportServer"), QStringLiteral("127.0.0.1:%1").arg(collector.port())},
                          {QStringLiteral("UploadKey"), ScrambleForTest(QString::fromLatin1(kUploadKey))},
                          {QStringLiteral("ArchivePassword"), ScrambleForTest(QString::fromLatin1(kArchivePassword))},
                          {QStringLiteral("ScrambleAlphabet"), TestAlphabet()},
                          {QStringLiteral("ScrambleTable"), TestTable()},
                          {QStringLiteral("TrustedCAFile"), certificates.ca}};
  const QString maker = QStringLiteral("SOFTWARE\\Norva Software GmbH");
  RegistryKey tolvex_key{maker + QLatin1String("\\Tolvex"), {}};
  for (const auto& [name, value] : settings) tolvex_key.values.emplace_back(name, value);
  s.hklm_off = s.root + "hklm-off.reg";
  s.hklm_on = s.root + "hklm-on.reg";
  WriteFileBytes(s.hklm_off,
                 RegistryFileText({{maker, {{QStringLiteral("GenerateDebugOutput"), quint32{0}}}}, tolvex_key}));
  WriteFileBytes(s.hklm_on, LoggingOnRegistryText(settings));

  std::printf(
      "crash benchmark: %s/crashing_product through the catcher and Tolvex to the HTTPS collector on loopback\n",
      g_product.c_str());
  // The floors' product folder: the same product and catcher, the trivial reporter as "Tolvex".
  const QString floor_folder = s.root + "floor/";
  QDir().mkpath(floor_folder);
  for (const char* file : {"crashing_product", "libtolvexcatcher.so"})
    QFile::copy(QString::fromStdString(g_product) + "/" + file, floor_folder + file);
  QFile::copy(QStringLiteral(FLOOR_REPORTER), floor_folder + "Tolvex");
  const QString archive = s.root + "report.kvrep";
  const QString curl_args = s.root + "curl-args.txt";
  // curl posts the archive Tolvex sent first, with the same headers and form fields, over
  // HTTP/1.1 and TLS up to 1.2, trusting the system's hashed folder and the test root.
  const auto write_curl_args = [&](int request) {
    if (!QFile::copy(collector.RequestFolder(request) + "part-1.bin", archive)) return false;
    const QStringList args = {"/usr/bin/curl",
                              "-s",
                              "-o",
                              "/dev/null",
                              "--http1.1",
                              "--tls-max",
                              "1.2",
                              "--capath",
                              "/etc/ssl/certs",
                              "--cacert",
                              certificates.ca,
                              "-H",
                              QStringLiteral("Auth-Key: ") + kUploadKey,
                              "-H",
                              "Api-Version: 2.5",
                              "-H",
                              "Expect:",
                              "-F",
                              "File=@" + archive + ";type=multipart/form-data",
                              "-F",
                              "IssueDescription=",
                              "-F",
                              "UserEmail=",
                              "-F",
                              "ExceptionCode=11",
                              "-F",
                              "BinaryName=/opt/sample/crashing_product",
                              "-F",
                              "BinaryVersion=1.0.0.0",
                              "-F",
                              "DateTime=0",
                              QStringLiteral("https://127.0.0.1:%1/support/faultdumps").arg(collector.port())};
    WriteFileBytes(curl_args, (args.join(u'\n') + u'\n').toUtf8());
    return true;
  };

  int stored = 0;
  bool have_archive = false;
  for (const bool logging : {false, true}) {
    std::vector<Crash> crashes, floor_gone, floor_stored;
    for (int i = 0; i < sequential; ++i) {
      const QString tag = QStringLiteral("%1-%2").arg(logging ? "on" : "off").arg(i);
      std::vector<Crash> one(1);
      one[0].log = s.root + "trace-" + tag + ".log";
      g_crashing = g_product;
      if (!Start(&one[0], Environment(s, tag, logging))) return 1;
      Follow(one, collector, stored);
      stored = collector.Received();
      crashes.push_back(one[0]);
      if (logging) continue;
      // The paired floors, right after Tolvex's crash, under the same load.
      if (!have_archive && one[0].stored >= 0) have_archive = write_curl_args(stored);
      g_crashing = floor_folder.toStdString();
      std::vector<Crash> gone(1);
      if (!Start(&gone[0], Environment(s, tag + "-floor-gone", false))) return 1;
      Follow(gone, collector, stored, false);
      floor_gone.push_back(gone[0]);
      if (!have_archive) continue;
      std::vector<Crash> post(1);
      std::vector<std::string> env = Environment(s, tag + "-floor-stored", false);
      env.push_back("TOLVEX_BENCH_FLOOR_ARGS=" + curl_args.toStdString());
      if (!Start(&post[0], env)) return 1;
      Follow(post, collector, stored);
      stored = collector.Received();
      floor_stored.push_back(post[0]);
    }
    g_crashing = g_product;
    PrintSeries(logging ? "logging on" : "logging off (as shipped)", crashes);
    if (!logging) {
      PrintRatio("fault->gone", Since(crashes, &Crash::gone), Since(floor_gone, &Crash::gone));
      PrintRatio("fault->stored", Since(crashes, &Crash::stored), Since(floor_stored, &Crash::stored));
    }
    if (logging) PrintBreakdown(crashes);
    std::fflush(stdout);
  }

  std::vector<Crash> crashes(static_cast<size_t>(simultaneous));
  for (int i = 0; i < simultaneous; ++i) {
    const QString tag = QStringLiteral("together-%1").arg(i);
    crashes[static_cast<size_t>(i)].log = s.root + "trace-" + tag + ".log";
  }
  // One daily limit for all: the same product and signal book into one file.
  const std::vector<std::string> env = Environment(s, QStringLiteral("together"), false);
  for (Crash& c : crashes)
    if (!Start(&c, env)) return 1;
  Follow(crashes, collector, stored);
  const int stored_together = collector.Received() - stored;
  double first_fault = -1, last_stored = -1, last_gone = -1;
  for (const Crash& c : crashes) {
    if (c.fault >= 0) first_fault = first_fault < 0 ? c.fault : std::min(first_fault, c.fault);
    last_stored = std::max(last_stored, c.stored);
    last_gone = std::max(last_gone, c.gone);
  }
  std::printf("%d simultaneous crashes (logging off): %d of %d reports stored", simultaneous, stored_together,
              simultaneous);
  if (stored_together == simultaneous && first_fault >= 0)
    std::printf("; the last stored %.1f ms after the first fault; the last product gone after %.1f ms\n",
                last_stored - first_fault, last_gone - first_fault);
  else
    std::printf(" within %.0f s\n", kCrashDeadlineMs / 1000);
  return 0;
}
