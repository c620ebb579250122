// Dump benchmark: a crashed process with a given number of sleeping threads and 1 GiB
// of touched heap, dumped by our writer (several times) and by gcore in the same run.
// Prints how long the process stays frozen (attach to detach, split into stopping the
// threads, reading them and the rest of the process, and resuming them), what the writer
// reads before the stop and writes after it, the dump's size and the writer's peak memory,
// against the goals; with several thread counts, how the freeze grows with the count.
//
// dump_bench [--threads N[,N...]] [--heap MiB] [--runs R] [--no-gcore]
//            defaults: --threads 64,1024 --heap 1024 --runs 5
// dump_bench --write PID TID REC PATH   (internal) the writer in a process of its own
#include "platform/minidump/minidump_writer.h"
#include "platform/minidump/thread_stopper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double kFreezeGoalMsAt64 = 5.0;
constexpr double kFreezeGoalMsAt1024 = 50.0;

double NowSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

int WriteDump(char** argv) {
  const pid_t pid = static_cast<pid_t>(std::atoi(argv[2]));
  tolvex::minidump::DumpRequest request;
  request.pid = pid;
  request.crashed_thread = static_cast<pid_t>(std::atoi(argv[3]));
  request.exception_pointers = std::strtoull(argv[4], nullptr, 16);
  const int fd = open(argv[5], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return 2;
  // As the dump step does: what does not need the process stopped is read first.
  const double early_start = NowSeconds();
  const tolvex::minidump::EarlyRead early = tolvex::minidump::ReadBeforeStop(pid);
  const double early_end = NowSeconds();
  tolvex::minidump::ThreadStopper threads;
  try {
    tolvex::minidump::MinidumpWriter writer(fd, request, &early);
    const double start = NowSeconds();
    threads.Attach(pid);
    const double attached = NowSeconds();
    writer.Capture(threads);
    const double captured = NowSeconds();
    threads.Detach();
    const double end = NowSeconds();
    writer.Finish();
    const double finished = NowSeconds();
    std::printf("%.6f %.6f %.6f %.6f %.6f %.6f\n", end - start, attached - start, captured - attached, end - captured,
                early_end - early_start, finished - end);
  } catch (const tolvex::minidump::DumpError& e) {
    std::fprintf(stderr, "dump failed: %s\n", e.what());
    return 4;
  }
  close(fd);
  return 0;
}

pid_t Spawn(const std::vector<std::string>& args, int stdout_fd, bool quiet = false) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  if (quiet) posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDERR_FILENO);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::string ReadLine(int fd, int timeout_ms) {
  std::string line;
  const double deadline = NowSeconds() + timeout_ms / 1000.0;
  while (line.find('\n') == std::string::npos && NowSeconds() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<size_t>(n));
  }
  return line;
}

long long FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

struct Freeze {
  double total = 0, attach = 0, write = 0, detach = 0, before = 0, after = 0;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One thread count: starts the crashed fixture, dumps it `runs` times with our writer
// and once with gcore; prints one block of figures. The median freeze, or -1.
double RunOne(const std::string& dir, int thread_count, int heap_mib, int runs, bool with_gcore) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return -1;
  const pid_t target = Spawn({DUMP_TARGET, std::to_string(thread_count), std::to_string(heap_mib)}, out[1]);
  close(out[1]);
  int pid = 0, tid = 0;
  unsigned long long record = 0;
  const std::string ready = ReadLine(out[0], 120000);
  close(out[0]);
  if (target < 0 || std::sscanf(ready.c_str(), "READY %d %d %llx", &pid, &tid, &record) != 3) {
    std::fprintf(stderr, "the crash fixture did not start\n");
    if (target > 0) kill(target, SIGKILL), waitpid(target, nullptr, 0);
    return -1;
  }

  // Our writer, in its own process so its peak memory is its own; the fixture stays
  // blocked in its handler, so it can be dumped again and again.
  const std::string dump = dir + "/Dump.dmp";
  char record_hex[32];
  std::snprintf(record_hex, sizeof record_hex, "%llx", record);
  std::vector<double> total, attach, write, detach, before, after;
  bool dump_ok = true;
  double peak_mib = 0;
  for (int run = 0; run < runs && dump_ok; ++run) {
    int result[2];
    if (pipe2(result, O_CLOEXEC) != 0) return -1;
    const pid_t writer =
        Spawn({"/proc/self/exe", "--write", std::to_string(pid), std::to_string(tid), record_hex, dump}, result[1]);
    close(result[1]);
    const std::string text = ReadLine(result[0], 120000);
    close(result[0]);
    int status = 0;
    rusage usage{};
    wait4(writer, &status, 0, &usage);
    Freeze f;
    dump_ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
              std::sscanf(text.c_str(), "%lf %lf %lf %lf %lf %lf", &f.total, &f.attach, &f.write, &f.detach, &f.before,
                          &f.after) == 6;
    total.push_back(f.total * 1000);
    attach.push_back(f.attach * 1000);
    write.push_back(f.write * 1000);
    detach.push_back(f.detach * 1000);
    before.push_back(f.before * 1000);
    after.push_back(f.after * 1000);
    peak_mib = std::max(peak_mib, static_cast<double>(usage.ru_maxrss) / 1024.0);
  }
  const long long dump_size = FileSize(dump);

  double gcore_seconds = 0;
  long long core_size = -1;
  if (with_gcore) {
    // gcore on the same process, still alive and blocked in its handler.
    const std::string core = dir + "/core";
    const double gcore_start = NowSeconds();
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t gcore = Spawn({"gcore", "-o", core, std::to_string(pid)}, null_fd, true);
    int gcore_status = 0;
    if (gcore > 0) waitpid(gcore, &gcore_status, 0);
    gcore_seconds = NowSeconds() - gcore_start;
    close(null_fd);
    core_size = FileSize(core + "." + std::to_string(pid));
    unlink((core + "." + std::to_string(pid)).c_str());
  }

  kill(target, SIGKILL);
  waitpid(target, nullptr, 0);
  unlink(dump.c_str());

  const double freeze = Median(total);
  std::printf("process: %d threads (main, %d sleepers, the crashed one), %d MiB touched heap\n", thread_count + 2,
              thread_count, heap_mib);
  std::printf(
      "writer:  %s, frozen %.2f ms (median of %zu; min %.2f, max %.2f): stopping threads %.2f, reading %.2f, "
      "resuming %.2f; before the stop %.2f, writing the file after it %.2f; dump %.2f MB, peak memory %.1f MiB\n",
      dump_ok ? "ok" : "FAILED", freeze, total.size(), *std::min_element(total.begin(), total.end()),
      *std::max_element(total.begin(), total.end()), Median(attach), Median(write), Median(detach), Median(before),
      Median(after), static_cast<double>(dump_size) / 1e6, peak_mib);
  if (thread_count == 1024)
    std::printf(
        "size:    dump %.2f MB at 1024 threads (goal <= 4 MB %s): %zu thread contexts of %zu bytes, "
        "the stacks' tops, modules and data segments\n",
        static_cast<double>(dump_size) / 1e6, dump_size >= 0 && dump_size <= 4000000 ? "met" : "MISSED",
        static_cast<size_t>(thread_count + 2), sizeof(tolvex::minidump::ContextAmd64));
  if (with_gcore) {
    const double ratio = freeze > 0 ? gcore_seconds * 1000 / freeze : 0;
    std::printf("gcore:   %.1f ms, core %.1f MB\n", gcore_seconds * 1000, static_cast<double>(core_size) / 1e6);
    std::printf("goals:   speed-up %.0fx (>= 20x) %s; dump < 4 MB %s; peak < 64 MiB %s\n", ratio,
                ratio >= 20 ? "met" : "MISSED", dump_size >= 0 && dump_size < 4000000 ? "met" : "MISSED",
                peak_mib < 64 ? "met" : "MISSED");
  }
  std::fflush(stdout);
  return dump_ok ? freeze : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "--write") == 0) return WriteDump(argv);

  std::vector<int> counts = {64, 1024};
  int heap_mib = 1024, runs = 5;
  bool with_gcore = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-gcore") {
      with_gcore = false;
    } else if (arg == "--threads" && i + 1 < argc) {
      counts.clear();
      for (char* part = std::strtok(argv[++i], ","); part; part = std::strtok(nullptr, ","))
        counts.push_back(std::max(1, std::atoi(part)));
    } else if (arg == "--heap" && i + 1 < argc) {
      heap_mib = std::max(0, std::atoi(argv[++i]));
    } else if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: dump_bench [--threads N[,N...]] [--heap MiB] [--runs R] [--no-gcore]\n");
      return 2;
    }
  }

  char folder[] = "/tmp/tolvex-dump-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string dir = folder;
  std::vector<std::pair<int, double>> freezes;
  bool ok = true;
  for (const int count : counts) {
    const double freeze = RunOne(dir, count, heap_mib, runs, with_gcore);
    ok = ok && freeze >= 0;
    freezes.push_back({count, freeze});
    if (count == 64 && freeze >= 0)
      std::printf("goal:    frozen <= %.0f ms at 64 threads %s\n", kFreezeGoalMsAt64,
                  freeze <= kFreezeGoalMsAt64 ? "met" : "MISSED");
    if (count == 1024 && freeze >= 0)
      std::printf("goal:    frozen <= %.0f ms at 1024 threads %s\n", kFreezeGoalMsAt1024,
                  freeze <= kFreezeGoalMsAt1024 ? "met" : "MISSED");
    std::printf("\n");
  }
  rmdir(dir.c_str());
  std::printf("freeze per thread count:");
  for (const auto& [n, f] : freezes) std::printf("  %d threads %.2f ms", n, f);
  std::printf("\n");
  // Growth: the freeze may grow at most in proportion to the thread count.
  for (size_t i = 1; i < freezes.size(); ++i) {
    const auto& [n0, f0] = freezes[i - 1];
    const auto& [n1, f1] = freezes[i];
    if (f0 <= 0 || f1 < 0) continue;
    const double grown = f1 / f0, threads = static_cast<double>(n1) / n0;
    std::printf("growth:  %d -> %d threads: freeze x%.1f for threads x%.1f, %s\n", n0, n1, grown, threads,
                grown <= threads ? "no faster than the thread count (met)" : "faster than the thread count (MISSED)");
  }
  // Linear growth: the freeze per thread at the largest count against the smallest.
  if (freezes.size() > 1 && freezes.front().second > 0 && freezes.back().second > 0) {
    const auto& [n0, f0] = freezes.front();
    const auto& [n1, f1] = freezes.back();
    const double per_thread = (f1 / n1) / (f0 / n0);
    std::printf("growth:  freeze per thread at %d threads x%.2f of that at %d (goal <= x1.0: %s)\n", n1, per_thread, n0,
                per_thread <= 1.0 ? "met" : "MISSED");
  }
  return ok ? 0 : 1;
}
