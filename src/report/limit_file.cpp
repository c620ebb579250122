#include "report/limit_file.h"

#include "platform/errno_text.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace tolvex::report {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for any number of runs booking one after the other (each holds the lock
// for a read and a small write), short enough that a stuck run never stalls a report.
constexpr auto kLockWait = std::chrono::seconds(10);
// Never wait on a pipe or a device, never follow a link, never take a terminal.
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

[[noreturn]] void Fail(const QString& path, const QString& why) {
  throw Error(QStringLiteral("The limit file '%1' %2").arg(path, why));
}

[[noreturn]] void FailErrno(const QString& path, const QString& what, int code) {
  Fail(path, QStringLiteral("cannot be %1: %2").arg(what, platform::ErrnoText(code)));
}

// Opens for reading and writing, creating the file when missing; a file the user may
// only read is opened for reading. -1 when there is no file and none can be made.
int Open(const QByteArray& native, const QString& path, bool* writable) {
  int fd = ::open(native.constData(), O_RDWR | O_CREAT | kOpenFlags, 0600);
  if (fd >= 0) {
    *writable = true;
    return fd;
  }
  if (errno != EACCES && errno != EPERM && errno != EROFS) FailErrno(path, QStringLiteral("opened"), errno);
  fd = ::open(native.constData(), O_RDONLY | kOpenFlags);
  if (fd < 0) {
    if (errno == ENOENT) return -1;
    FailErrno(path, QStringLiteral("opened"), errno);
  }
  *writable = false;
  return fd;
}

// Only the user's own file or root's counts: another user must not be able to silence
// the user's reports with a planted count.
void CheckTrusted(int fd, const QString& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) FailErrno(path, QStringLiteral("inspected"), errno);
  if (!S_ISREG(st.st_mode)) Fail(path, QStringLiteral("is not a plain file"));
  if (st.st_uid != ::geteuid() && st.st_uid != 0)
    Fail(path, QStringLiteral("belongs to another user (%1)").arg(st.st_uid));
  if (st.st_size > kLimitFileMaxSize)
    Fail(path, QStringLiteral("is larger than %1 bytes (%2)").arg(kLimitFileMaxSize).arg(st.st_size));
}

bool LockBefore(int fd, Clock::time_point deadline) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Whether the path still names the open file (a save renames a new file over it).
bool StillNamed(int fd, const QByteArray& native) {
  struct stat open_file {
  }, named{};
  if (::fstat(fd, &open_file) != 0 || ::lstat(native.constData(), &named) != 0) return false;
  return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

QByteArray ReadBounded(int fd, const QString& path) {
  QByteArray bytes(kLimitFileMaxSize + 1, Qt::Uninitialized);
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done), done);
    if (n < 0) {
      if (errno == EINTR) continue;
      FailErrno(path, QStringLiteral("read"), errno);
    }
    if (n == 0) break;
    done += n;
  }
  if (done > kLimitFileMaxSize) Fail(path, QStringLiteral("grew larger than %1 bytes").arg(kLimitFileMaxSize));
  bytes.truncate(done);
  return bytes;
}

}  // namespace

LimitFile::LimitFile(const QString& path) : path_(path) {
  const QByteArray native = platform::NativePath(path);
  const Clock::time_point deadline = Clock::now() + kLockWait;
  for (;;) {
    bool writable = false;
    const int opened = Open(native, path, &writable);
    if (opened < 0) return;  // nothing to read; the save reports why nothing can be booked
    platform::UniqueFd fd(opened);
    CheckTrusted(fd.get(), path);
    if (writable) {
      if (!LockBefore(fd.get(), deadline)) Fail(path, QStringLiteral("stays locked by another run"));
      // Another run may have saved (renamed a new file over this one) while we waited.
      if (!StillNamed(fd.get(), native)) {
        if (Clock::now() >= deadline) Fail(path, QStringLiteral("keeps being replaced"));
        continue;
      }
    }
    ini_ = platform::ProfileIni::FromText(QString::fromUtf8(ReadBounded(fd.get(), path)));
    fd_ = ::dup(fd.get());  // keeps the lock: it belongs to the open file, shared by both
    if (fd_ < 0) FailErrno(path, QStringLiteral("kept open"), errno);
    return;
  }
}

LimitFile::~LimitFile() {
  if (fd_ >= 0) ::close(fd_);
}

void LimitFile::Save() const { ini_.Save(path_); }

}  // namespace tolvex::report
