#include "platform/private_files.h"

#include <QFile>
#include "platform/errno_text.h"
#include "platform/paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tolvex::platform {

namespace {

[[noreturn]] void Fail(const QString& what, const QString& path, int code) {
  throw PrivatePathError(QString::fromLatin1("%1 '%2': %3").arg(what, path, ErrnoText(code)));
}

void MakeParents(const QByteArray& path) {
  // Parents are created like mkdir -p; only the last component is made private.
  for (qsizetype i = 1; i < path.size(); ++i) {
    if (path[i] != '/') continue;
    const QByteArray parent = path.left(i);
    if (::mkdir(parent.constData(), 0755) != 0 && errno != EEXIST)
      Fail(QStringLiteral("Cannot create folder"), QFile::decodeName(parent), errno);
  }
}

}  // namespace

void EnsurePrivateFolder(const QString& folder) {
  QByteArray path = NativePath(folder);
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  if (path.isEmpty()) throw PrivatePathError(QStringLiteral("Empty folder name"));
  MakeParents(path);
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
    Fail(QStringLiteral("Cannot create folder"), folder, errno);
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0) Fail(QStringLiteral("Cannot inspect folder"), folder, errno);
  if (S_ISLNK(st.st_mode)) Fail(QStringLiteral("Refusing symbolic link"), folder, ELOOP);
  if (!S_ISDIR(st.st_mode)) Fail(QStringLiteral("Not a folder"), folder, ENOTDIR);
  if (st.st_uid != ::geteuid()) Fail(QStringLiteral("Folder owned by another user"), folder, EPERM);
  if ((st.st_mode & 07777) != 0700 && ::chmod(path.constData(), 0700) != 0)
    Fail(QStringLiteral("Cannot restrict folder"), folder, errno);
}

int CreatePrivateFile(const QString& path, bool* locked_by_other) {
  // Not truncated on opening: only once the lock is ours.
  const int fd =
      ::open(NativePath(path).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) Fail(QStringLiteral("Cannot create file"), path, errno);
  // Only a plain file is ours to narrow; a device or pipe at the path is refused untouched.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Fail(QStringLiteral("Not a plain file"), path, EINVAL);
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int code = errno;
    ::close(fd);
    if (code == EWOULDBLOCK && locked_by_other) {
      *locked_by_other = true;
      return -1;
    }
    Fail(code == EWOULDBLOCK ? QStringLiteral("Locked by another program") : QStringLiteral("Cannot lock file"), path,
         code);
  }
  int code = 0;
  if (::ftruncate(fd, 0) != 0)
    code = errno;
  else if (::fchmod(fd, 0600) != 0)
    code = errno;
  if (code != 0) {
    ::close(fd);
    Fail(QStringLiteral("Cannot restrict file"), path, code);
  }
  return fd;
}

void MakeFilePrivate(const QString& path) {
  if (::chmod(NativePath(path).constData(), 0600) != 0) Fail(QStringLiteral("Cannot restrict file"), path, errno);
}

bool RemoveFileIfExists(const QString& path) {
  if (::unlink(NativePath(path).constData()) == 0) return true;
  return errno == ENOENT;
}

}  // namespace tolvex::platform
