#include "report/limit_file.h"

#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace tolvex::report {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for any number of runs booking one after the other (each holds the lock
// for a read and a small write), short enough that a stuck run never stalls a report.
constexpr auto kLockWait = std::chrono::seconds(10);
[[noreturn]] void Fail(const std::string& path, const std::string& why) {
  throw Error("The limit file '" + path + "' " + why);
}

platform::InputFileOptions LimitFileOptions(bool read_write) {
  platform::InputFileOptions options;
  options.max_bytes = kLimitFileMaxSize;
  options.follow_links = false;
  options.read_write = read_write;
  return options;
}

// Opens the file without ever blocking on it (the shared reader refuses pipes, devices,
// links and files over the cap), for reading and writing; a missing file is made first
// so it can be locked; a file the user may only read is opened for reading. -1 when
// there is no file and none can be made.
int Open(const std::string& path, bool* writable, platform::InputFile* file) {
  *writable = true;
  int fd = platform::OpenInputFile(path, LimitFileOptions(true), file);
  if (fd < 0 && file->status == platform::InputFile::Status::Missing && file->error == ENOENT) {
    const int made =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (made >= 0) ::close(made);
    // EEXIST: another run made it meanwhile; any other failure shows in the open below.
    fd = platform::OpenInputFile(path, LimitFileOptions(true), file);
  }
  if (fd < 0 && file->status == platform::InputFile::Status::Unreadable &&
      (file->error == EACCES || file->error == EPERM || file->error == EROFS)) {
    *writable = false;
    fd = platform::OpenInputFile(path, LimitFileOptions(false), file);
  }
  if (fd >= 0) return fd;
  if (file->status == platform::InputFile::Status::Missing && file->error == ENOENT) return -1;
  if (file->status == platform::InputFile::Status::TooLarge)
    Fail(path, "is larger than " + std::to_string(kLimitFileMaxSize) + " bytes");
  Fail(path, "is refused: " + file->Why());
}

// Only the user's own file or root's counts: another user must not be able to silence
// the user's reports with a planted count.
void CheckOwner(const platform::InputFile& file, const std::string& path) {
  if (file.info.st_uid != ::geteuid() && file.info.st_uid != 0)
    Fail(path, "belongs to another user (" + std::to_string(file.info.st_uid) + ")");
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
bool StillNamed(int fd, const std::string& path) {
  struct stat open_file {
  }, named{};
  if (::fstat(fd, &open_file) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
  return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

}  // namespace

LimitFile::LimitFile(const std::string& path) : path_(path) {
  const Clock::time_point deadline = Clock::now() + kLockWait;
  for (;;) {
    bool writable = false;
    platform::InputFile file;
    const int opened = Open(path, &writable, &file);
    if (opened < 0) return;  // nothing to read; the save reports why nothing can be booked
    platform::UniqueFd fd(opened);
    CheckOwner(file, path);
    if (writable) {
      if (!LockBefore(fd.get(), deadline)) Fail(path, "stays locked by another run");
      // Another run may have saved (renamed a new file over this one) while we waited.
      if (!StillNamed(fd.get(), path)) {
        if (Clock::now() >= deadline) Fail(path, "keeps being replaced");
        continue;
      }
    }
    platform::ReadOpenedFile(fd.get(), kLimitFileMaxSize, &file);
    if (file.status == platform::InputFile::Status::TooLarge)
      Fail(path, "is larger than " + std::to_string(kLimitFileMaxSize) + " bytes");
    if (!file.ok()) Fail(path, file.Why());
    ini_ = platform::ProfileIni::FromText(file.bytes);
    fd_ = ::dup(fd.get());  // keeps the lock: it belongs to the open file, shared by both
    if (fd_ < 0) Fail(path, "cannot be kept open");
    return;
  }
}

LimitFile::~LimitFile() {
  if (fd_ >= 0) ::close(fd_);
}

void LimitFile::Save() const { ini_.Save(path_, false); }

}  // namespace tolvex::report
