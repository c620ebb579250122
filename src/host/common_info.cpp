// The header block written when logging starts: who, where and what is running.
#include "host/file_version.h"
#include "host/log.h"
#include "host/os_name.h"
#include "host/sha1.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/proc_info.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace tolvex::host {

namespace {

// Build configuration text of the log header (eight characters).
constexpr char kBuildConfiguration[] = "RELEASE ";

// Reads the file in blocks of 65536 bytes and returns the digest as 40 upper-case hex digits. When
// the open or a read fails, or a std::exception is thrown on the way, the failure goes to the log
// and the 40 zeros set up here are returned, so callers get text of the same length.
std::string HashFileSha1(const std::string& path) {
  std::string hex(40, '0');
  LogTraceFmt("-> TLbSHA1.HashFile(%s)", {path});
  unsigned char digest[20] = {};
  try {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      const Error error("Cannot open file " + path, "EFOpenError");
      LogException(&error, "TLbSHA1.HashFile(1)");
    } else {
      Sha1 sha1;
      char buffer[65536];
      ssize_t n = 0;
      while ((n = ::read(fd, buffer, sizeof buffer)) > 0) sha1.Add(buffer, static_cast<size_t>(n));
      ::close(fd);
      // The loop ends with 0 at the end of the file and with -1 on a read error; the digest of a
      // partly read file must not pass for the file's hash.
      if (n != 0) {
        const Error error("Hashing failed for " + path, "EHashError");
        LogException(&error, "TLbSHA1.HashFile(2)");
      } else {
        const std::array<uint8_t, 20> result = sha1.Finish();
        hex.clear();
        for (size_t i = 0; i < result.size(); ++i) {
          digest[i] = result[i];
          char pair[3];
          std::snprintf(pair, sizeof pair, "%02X", result[i]);
          hex += pair;
        }
      }
    }
  } catch (const std::exception& e) {
    LogException(&e, "TLbSHA1.HashFile(3)");
  }
  // Prints the first five bytes in decimal with no separators: 1, 35, 69, 103 and 137 give
  // "13569103137". After a failure it prints "00000".
  LogTraceFmt("<- TLbSHA1.HashFile(...): %d%d%d%d%d",
              {int(digest[0]), int(digest[1]), int(digest[2]), int(digest[3]), int(digest[4])});
  return hex;
}

// Set while a header has left out the hash lines.
std::atomic<bool> g_hash_deferred{false};

void LogApplicationHash() { LogTraceFmt("App.hash(SHA1): %s", {HashFileSha1(platform::ExecutablePath())}); }

}  // namespace

void LogDeferredApplicationHash() {
  // The exchange clears the flag before logging is checked, so a deferred hash is written at most
  // once, and with logging off it is dropped rather than kept for later.
  if (!g_hash_deferred.exchange(false) || !IsLoggingEnabled()) return;
  try {
    LogApplicationHash();
  } catch (...) {
  }
}

void LogApplicationCommonInfo(bool defer_hash) {
  if (!IsLoggingEnabled()) return;
  try {
    LogTrace("-> LogApplicationCommonInfo()");
    LogTraceFmt("Os version    : %s", {OperatingSystemName()});
    LogTraceFmt("Os user       : %s", {platform::CurrentAccountName()});
    LogTraceFmt("App.CmdLine   : %s", {platform::ProcessCommandLine(static_cast<uint32_t>(::getpid()))});
    const std::string exe = platform::ExecutablePath();
    if (defer_hash) {
      g_hash_deferred = true;
    } else {
      LogApplicationHash();
    }
    // Four lies outside the 1 to 3 components that GetFileVersionString cuts to, so the version
    // text comes back whole.
    LogTraceFmt("App.version   : %s", {GetFileVersionString(exe, 4)});
    const std::string config = kBuildConfiguration;
    LogTraceFmt("Config        : %s", {config.empty() ? std::string("UNKNOWN") : config});
    const uint32_t parent = platform::ParentProcessId(static_cast<uint32_t>(::getpid()));
    LogTraceFmt("Parent process: %s (%d)", {parent ? platform::ProcessImageName(parent) : std::string(), parent});
    LogTrace("<- LogApplicationCommonInfo()");
  } catch (...) {
  }
}

}  // namespace tolvex::host
