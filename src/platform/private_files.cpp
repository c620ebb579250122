#include "platform/private_files.h"

#include "platform/errno_text.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tolvex::platform {

namespace {

[[noreturn]] void Fail(const char* what, const std::string& path, int code) {
  throw PrivatePathError(std::string(what) + " '" + path + "': " + ErrnoText(code));
}

}  // namespace

int MakeFolderPath(const std::string& path, mode_t mode, std::string* failed) {
  // Nearly always the whole path is there already: one look instead of a call a part.
  struct stat there {};
  if (::stat(path.c_str(), &there) == 0 && S_ISDIR(there.st_mode)) return 0;
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);  // the whole path last
    if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), mode) != 0) {
      // Also a read-only file system refuses a folder that is there.
      int code = errno;
      struct stat st {};
      if (code == EEXIST || code == EROFS) {
        if (::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
          code = 0;
        else if (code == EEXIST)
          code = ENOTDIR;
      }
      if (code != 0) {
        if (failed) *failed = part;
        return code;
      }
    }
    if (end == std::string::npos) return 0;
  }
}

void EnsurePrivateFolder(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) throw PrivatePathError("Empty folder name");
  // Parents are made as "mkdir -p" makes them; only the folder itself is made private.
  const size_t last = path.rfind('/');
  std::string failed;
  if (const int code = last == std::string::npos ? 0 : MakeFolderPath(path.substr(0, last), 0755, &failed))
    Fail("Cannot create folder", failed, code);
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) Fail("Cannot create folder", folder, errno);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) Fail("Cannot inspect folder", folder, errno);
  if (S_ISLNK(st.st_mode)) Fail("Refusing symbolic link", folder, ELOOP);
  if (!S_ISDIR(st.st_mode)) Fail("Not a folder", folder, ENOTDIR);
  if (st.st_uid != ::geteuid()) Fail("Folder owned by another user", folder, EPERM);
  if ((st.st_mode & 07777) != 0700 && ::chmod(path.c_str(), 0700) != 0) Fail("Cannot restrict folder", folder, errno);
}

int CreatePrivateFile(const std::string& path, bool* locked_by_other) {
  // Not truncated on opening: only once the lock is ours.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) Fail("Cannot create file", path, errno);
  // Only a plain file is ours to narrow; a device or pipe at the path is refused untouched.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Fail("Not a plain file", path, EINVAL);
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int code = errno;
    ::close(fd);
    if (code == EWOULDBLOCK && locked_by_other) {
      *locked_by_other = true;
      return -1;
    }
    Fail(code == EWOULDBLOCK ? "Locked by another program" : "Cannot lock file", path, code);
  }
  int code = 0;
  if (::ftruncate(fd, 0) != 0)
    code = errno;
  else if (::fchmod(fd, 0600) != 0)
    code = errno;
  if (code != 0) {
    ::close(fd);
    Fail("Cannot restrict file", path, code);
  }
  return fd;
}

void MakeFilePrivate(const std::string& path) {
  if (::chmod(path.c_str(), 0600) != 0) Fail("Cannot restrict file", path, errno);
}

bool RemoveFileIfExists(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  return errno == ENOENT;
}

}  // namespace tolvex::platform
