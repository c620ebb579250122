// Dump benchmark: a crashed process with 64 threads and 1 GiB of touched heap, dumped
// by our writer and by gcore in the same run. Prints how long the process stays stopped,
// the dump's size and the writer's peak memory, against the goals.
//
// dump_bench                      run the benchmark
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

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kThreads = 64;
constexpr int kHeapMib = 1024;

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
  const double start = NowSeconds();
  tolvex::minidump::ThreadStopper threads;
  try {
    threads.Attach(pid);
  } catch (const tolvex::minidump::DumpError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 3;
  }
  try {
    tolvex::minidump::WriteMinidump(fd, request, threads);
  } catch (const tolvex::minidump::DumpError& e) {
    std::fprintf(stderr, "dump failed: %s\n", e.what());
    return 4;
  }
  threads.Detach();
  const double stopped = NowSeconds() - start;
  close(fd);
  std::printf("%.6f\n", stopped);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "--write") == 0) return WriteDump(argv);

  char folder[] = "/tmp/tolvex-dump-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string dir = folder;

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return 1;
  const pid_t target = Spawn({DUMP_TARGET, std::to_string(kThreads), std::to_string(kHeapMib)}, out[1]);
  close(out[1]);
  int pid = 0, tid = 0;
  unsigned long long record = 0;
  const std::string ready = ReadLine(out[0], 120000);
  close(out[0]);
  if (target < 0 || std::sscanf(ready.c_str(), "READY %d %d %llx", &pid, &tid, &record) != 3) {
    std::fprintf(stderr, "the crash fixture did not start\n");
    if (target > 0) kill(target, SIGKILL), waitpid(target, nullptr, 0);
    return 1;
  }

  // Our writer, in its own process so its peak memory is its own.
  int result[2];
  if (pipe2(result, O_CLOEXEC) != 0) return 1;
  const std::string dump = dir + "/Dump.dmp";
  char record_hex[32];
  std::snprintf(record_hex, sizeof record_hex, "%llx", record);
  const pid_t writer =
      Spawn({"/proc/self/exe", "--write", std::to_string(pid), std::to_string(tid), record_hex, dump}, result[1]);
  close(result[1]);
  const std::string stopped_text = ReadLine(result[0], 120000);
  close(result[0]);
  int status = 0;
  rusage usage{};
  wait4(writer, &status, 0, &usage);
  const bool dump_ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const double ours = std::atof(stopped_text.c_str());
  const double peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  const long long dump_size = FileSize(dump);

  // gcore on the same process, still alive and blocked in its handler.
  const std::string core = dir + "/core";
  const double gcore_start = NowSeconds();
  const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t gcore = Spawn({"gcore", "-o", core, std::to_string(pid)}, null_fd, true);
  int gcore_status = 0;
  if (gcore > 0) waitpid(gcore, &gcore_status, 0);
  const double gcore_seconds = NowSeconds() - gcore_start;
  close(null_fd);
  const long long core_size = FileSize(core + "." + std::to_string(pid));

  kill(target, SIGKILL);
  waitpid(target, nullptr, 0);
  unlink(dump.c_str());
  unlink((core + "." + std::to_string(pid)).c_str());
  rmdir(dir.c_str());

  const double ratio = ours > 0 ? gcore_seconds / ours : 0;
  std::printf("process: %d threads (main, %d sleepers, the crashed one), %d MiB touched heap\n", kThreads + 2, kThreads,
              kHeapMib);
  std::printf("writer:  %s, stopped %.1f ms, dump %.2f MB, peak memory %.1f MiB\n", dump_ok ? "ok" : "FAILED",
              ours * 1000, static_cast<double>(dump_size) / 1e6, peak_mib);
  std::printf("gcore:   %.1f ms, core %.1f MB\n", gcore_seconds * 1000, static_cast<double>(core_size) / 1e6);
  std::printf("goals:   speed-up %.0fx (>= 20x) %s; dump < 4 MB %s; peak < 64 MiB %s\n", ratio,
              ratio >= 20 ? "met" : "MISSED", dump_size >= 0 && dump_size < 4000000 ? "met" : "MISSED",
              peak_mib < 64 ? "met" : "MISSED");
  return dump_ok ? 0 : 1;
}
