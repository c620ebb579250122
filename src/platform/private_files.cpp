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

void MakeParents(const std::string& path) {
  // Parents are created like mkdir -p; only the last component is made private.
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] != '/') continue;
    const std::string parent = path.substr(0, i);
    if (::mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST) Fail("Cannot create folder", parent, errno);
  }
}

}  // namespace

void EnsurePrivateFolder(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) throw PrivatePathError("Empty folder name");
  MakeParents(path);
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
