// Stand-in for the product's logging module. Each DebugToFile entry is appended to
// $NORVA_LOG_FILE, else <folder of the executable>/Logs/<executable name>.log, as one
// write of "<date> <time> [<thread>] <text>\n", so entries of concurrent writers never
// interleave. Plain C++ only: this module must not drag a toolkit into its host.
#include "executable_path.h"
#include "utf16_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using tolvex::modules::AppendUtf8;

std::mutex g_lock;
int g_fd = -1;

std::string LogPath() {
  const char* env = std::getenv("NORVA_LOG_FILE");
  if (env && *env) return env;
  std::string path = tolvex::modules::ExecutablePath();
  if (path.empty()) path = "/tmp/unknown";
  const size_t slash = path.rfind('/');
  const std::string folder = path.substr(0, slash + 1) + "Logs";
  ::mkdir(folder.c_str(), 0700);
  return folder + "/" + path.substr(slash + 1) + ".log";
}

}  // namespace

EXPORT intptr_t DebugToFile(const char16_t* text, int64_t /*channel*/) {
  if (!text) return 0;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03ld [%ld] ", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, now.tv_nsec / 1000000,
                static_cast<long>(::syscall(SYS_gettid)));
  std::string line = stamp;
  AppendUtf8(line, text);
  line += '\n';
  std::lock_guard guard(g_lock);
  if (g_fd < 0) g_fd = ::open(LogPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (g_fd < 0) return 0;
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(g_fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    done += static_cast<size_t>(n);
  }
  return 1;
}

EXPORT intptr_t LockDebugLogging(void*) { return 1; }
EXPORT intptr_t UnlockDebugLogging(void*) { return 1; }
// Resolved by the host but never called by this program.
EXPORT intptr_t DebugToFileEx(const char16_t*, int64_t, int64_t) { return 0; }
EXPORT intptr_t DebugNamedToFile(const char16_t*, const char16_t*, int64_t) { return 0; }
EXPORT intptr_t InitLogging(void*) { return 0; }
EXPORT intptr_t FinishLogging(void*) { return 0; }
EXPORT intptr_t GetLogsDirectory(void*) { return 0; }
EXPORT intptr_t ComposeLogFileName(void*) { return 0; }
EXPORT intptr_t RedirectLoggingToFile(void*) { return 0; }
