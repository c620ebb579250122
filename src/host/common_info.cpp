// The header block written when logging starts: who, where and what is running.
#include "host/file_version.h"
#include "host/log.h"
#include "host/os_name.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/proc_info.h"

#include <QCryptographicHash>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace tolvex::host {

namespace {

// Build configuration text of the log header (eight characters).
constexpr char kBuildConfiguration[] = "RELEASE ";

QString HashFileSha1(const QString& path) {
  QString hex(40, u'0');
  LogTraceFmt(QStringLiteral("-> TLbSHA1.HashFile(%s)"), {path});
  unsigned char digest[20] = {};
  try {
    const int fd = ::open(path.toStdString().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      const Error error(QStringLiteral("Cannot open file %1").arg(path).toStdString(), "EFOpenError");
      LogException(&error, QStringLiteral("TLbSHA1.HashFile(1)"));
    } else {
      QCryptographicHash sha1(QCryptographicHash::Sha1);
      char buffer[65536];
      ssize_t n = 0;
      while ((n = ::read(fd, buffer, sizeof buffer)) > 0) sha1.addData(QByteArrayView(buffer, n));
      ::close(fd);
      const QByteArray result = sha1.result();
      if (n != 0 || result.size() != 20) {
        const Error error(QStringLiteral("Hashing failed for %1").arg(path).toStdString(), "EHashError");
        LogException(&error, QStringLiteral("TLbSHA1.HashFile(2)"));
      } else {
        std::copy(result.begin(), result.end(), std::begin(digest));
        hex = QString::fromLatin1(result.toHex().toUpper());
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
  LogTraceFmt(QStringLiteral("App.hash(SHA1): %s"), {HashFileSha1(QString::fromStdString(platform::ExecutablePath()))});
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
    LogTraceFmt(QStringLiteral("Os user       : %s"), {QString::fromStdString(platform::CurrentAccountName())});
    LogTraceFmt(QStringLiteral("App.CmdLine   : %s"),
                {QString::fromStdString(platform::ProcessCommandLine(static_cast<uint32_t>(::getpid())))});
    const QString exe = QString::fromStdString(platform::ExecutablePath());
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
                {parent ? QString::fromStdString(platform::ProcessImageName(parent)) : QString(), parent});
    LogTrace(QStringLiteral("<- LogApplicationCommonInfo()"));
  } catch (...) {
  }
}

}  // namespace tolvex::host
