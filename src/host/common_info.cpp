// The header block written when logging starts: who, where and what is running.
#include "host/file_version.h"
#include "host/log.h"
#include "host/os_name.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/proc_info.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <memory>

namespace tolvex::host {

namespace {

// Build configuration text of the log header (eight characters).
constexpr char kBuildConfiguration[] = "RELEASE ";

QString HashFileSha1(const QString& path) {
  QString hex(40, u'0');
  LogTraceFmt(QStringLiteral("-> TLbSHA1.HashFile(%s)"), {path});
  unsigned char digest[EVP_MAX_MD_SIZE] = {};
  try {
    const int fd = ::open(platform::NativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      const Error error(QStringLiteral("Cannot open file %1").arg(path), "EFOpenError");
      LogException(&error, QStringLiteral("TLbSHA1.HashFile(1)"));
    } else {
      std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
      bool ok = ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) == 1;
      unsigned char buffer[65536];
      ssize_t n = 0;
      while (ok && (n = ::read(fd, buffer, sizeof buffer)) > 0)
        ok = EVP_DigestUpdate(ctx.get(), buffer, static_cast<size_t>(n)) == 1;
      unsigned int length = 0;
      ok = ok && n == 0 && EVP_DigestFinal_ex(ctx.get(), digest, &length) == 1 && length == 20;
      ::close(fd);
      if (!ok) {
        std::fill(std::begin(digest), std::end(digest), 0);
        const Error error(QStringLiteral("Hashing failed for %1").arg(path), "EHashError");
        LogException(&error, QStringLiteral("TLbSHA1.HashFile(2)"));
      } else {
        hex = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), 20).toHex().toUpper());
      }
    }
  } catch (const std::exception& e) {
    LogException(&e, QStringLiteral("TLbSHA1.HashFile(3)"));
  }
  LogTraceFmt(QStringLiteral("<- TLbSHA1.HashFile(...): %d%d%d%d%d"),
              {int(digest[0]), int(digest[1]), int(digest[2]), int(digest[3]), int(digest[4])});
  return hex;
}

// Set while a header has left out the hash lines.
std::atomic<bool> g_hash_deferred{false};

void LogApplicationHash() {
  LogTraceFmt(QStringLiteral("App.hash(SHA1): %s"), {HashFileSha1(platform::ExecutablePath())});
}

}  // namespace

void LogDeferredApplicationHash() {
  if (!g_hash_deferred.exchange(false) || !IsLoggingEnabled()) return;
  try {
    LogApplicationHash();
  } catch (...) {
  }
}

void LogApplicationCommonInfo(bool defer_hash) {
  if (!IsLoggingEnabled()) return;
  try {
    LogTrace(QStringLiteral("-> LogApplicationCommonInfo()"));
    LogTraceFmt(QStringLiteral("Os version    : %s"), {OperatingSystemName()});
    LogTraceFmt(QStringLiteral("Os user       : %s"), {platform::CurrentAccountName()});
    LogTraceFmt(QStringLiteral("App.CmdLine   : %s"),
                {platform::ProcessCommandLine(static_cast<uint32_t>(::getpid()))});
    const QString exe = platform::ExecutablePath();
    if (defer_hash) {
      g_hash_deferred = true;
    } else {
      LogApplicationHash();
    }
    LogTraceFmt(QStringLiteral("App.version   : %s"), {GetFileVersionString(exe, 4)});
    const QString config = QString::fromLatin1(kBuildConfiguration);
    LogTraceFmt(QStringLiteral("Config        : %s"), {config.isEmpty() ? QStringLiteral("UNKNOWN") : config});
    const uint32_t parent = platform::ParentProcessId(static_cast<uint32_t>(::getpid()));
    LogTraceFmt(QStringLiteral("Parent process: %s (%d)"),
                {parent ? platform::ProcessImageName(parent) : QString(), parent});
    LogTrace(QStringLiteral("<- LogApplicationCommonInfo()"));
  } catch (...) {
  }
}

}  // namespace tolvex::host
