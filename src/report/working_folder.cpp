#include "report/working_folder.h"

#include "host/file_version.h"
#include "platform/errno_text.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/private_files.h"
#include "platform/proc_info.h"
#include "tolvex_handoff.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tolvex::report {

namespace {

// The working folder and a run's folder hold a few entries each; their listing is bounded
// all the same.
constexpr qsizetype kMaxListed = 100000;

// Whether the folder named "<kind>-<pid>-<start>-..." belongs to a process that has ended.
// Names of any other form are not ours to judge.
bool OwnerHasEnded(const char* name) {
  QList<QByteArray> parts = QByteArray(name).split('-');
  static const QByteArray run = QByteArray(TOLVEX_RUN_FOLDER_PREFIX).chopped(1);
  static const QByteArray crash = QByteArray(TOLVEX_CRASH_FOLDER_PREFIX).chopped(1);
  if (parts.size() < 4 || (parts[0] != run && parts[0] != crash)) return false;
  bool pid_ok = false, start_ok = false;
  const uint32_t pid = parts[1].toUInt(&pid_ok);
  const uint64_t start = parts[2].toULongLong(&start_ok);
  if (!pid_ok || !start_ok) return false;
  return platform::ProcessStartTime(pid) != start;
}

// Removes the files in the open folder, then the folder (name in parent).
bool RemoveFolderOfFiles(int parent, const char* name, int folder) {
  // Only files (and links, never followed) are expected inside; a sub-folder stays.
  for (const QByteArray& leaf : platform::FolderEntryNames(folder, kMaxListed)) ::unlinkat(folder, leaf.constData(), 0);
  return ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

QString RunFolderPrefix() {
  const uint32_t pid = static_cast<uint32_t>(::getpid());
  return QStringLiteral(TOLVEX_RUN_FOLDER_PREFIX "%1-%2-").arg(pid).arg(platform::ProcessStartTime(pid));
}

int OpenLockedFolder(const QString& path, int operation) {
  const int fd = ::open(platform::NativePath(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::flock(fd, operation) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int CreateRunFolder(const QString& working_folder, QString* path) {
  QByteArray name = platform::NativePath(working_folder + RunFolderPrefix() + QStringLiteral("XXXXXX"));
  // mkdtemp makes the folder 0700 whatever the umask.
  if (!::mkdtemp(name.data()))
    throw platform::PrivatePathError(QStringLiteral("Cannot create a folder in '%1'").arg(working_folder));
  *path = QFile::decodeName(name) + platform::kPathDelimiter;
  // Locked from the start: a clean-up of another run never takes a live run's folder.
  const int fd = OpenLockedFolder(*path, LOCK_EX | LOCK_NB);
  if (fd < 0) {
    ::rmdir(name.constData());
    throw platform::PrivatePathError(QStringLiteral("Cannot lock the folder '%1'").arg(*path));
  }
  return fd;
}

}  // namespace

QString ReportWorkingFolder() {
  const QString temp = QString::fromStdString(host::GetTempFolder());
  if (temp.isEmpty()) throw Error(QStringLiteral("The user has no temporary folder of their own"));
  return temp + QStringLiteral(TOLVEX_WORKING_FOLDER_NAME "/");
}

int RemoveLeftoversOfDeadRuns(const QString& working_folder) {
  const platform::UniqueFd parent(
      ::open(platform::NativePath(working_folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (parent.get() < 0) return 0;
  // Files older versions kept directly in the folder; a live run of today never does.
  ::unlinkat(parent.get(), "Dump.dmp", 0);
  ::unlinkat(parent.get(), "ExtraData.xml", 0);

  int removed = 0;
  for (const QByteArray& entry : platform::FolderEntryNames(parent.get(), kMaxListed)) {
    if (!OwnerHasEnded(entry.constData())) continue;
    const platform::UniqueFd folder(
        ::openat(parent.get(), entry.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) continue;
    struct stat st {};
    if (::fstat(folder.get(), &st) != 0 || st.st_uid != ::geteuid()) continue;
    // A run still writing or sending from the folder holds a lock on it.
    if (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (RemoveFolderOfFiles(parent.get(), entry.constData(), folder.get())) ++removed;
  }
  return removed;
}

RunFolder::RunFolder(const QString& working_folder) : lock_(CreateRunFolder(working_folder, &path_)) {}

RunFolder::~RunFolder() {
  QByteArray folder = platform::NativePath(path_);
  folder.chop(1);
  const qsizetype slash = folder.lastIndexOf('/');
  const platform::UniqueFd parent(
      ::open(folder.left(slash + 1).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (parent.get() >= 0) RemoveFolderOfFiles(parent.get(), folder.mid(slash + 1).constData(), lock_.get());
}

void PublishArchive(const QString& run_archive, const QString& archive_path) {
  const auto fail = [&](const QString& why) {
    throw platform::PrivatePathError(QStringLiteral("Cannot put the archive at '%1': %2").arg(archive_path, why));
  };
  QByteArray folder = platform::NativePath(platform::FolderPart(archive_path));
  const QByteArray name = platform::NativePath(platform::FileNamePart(archive_path));
  while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
  if (folder.isEmpty() || name.isEmpty()) fail(QStringLiteral("not a full path"));
  // The folder is opened once, not followed when it is a link, and used through that
  // handle only: a folder that went away or was put there by someone else gets nothing.
  const platform::UniqueFd target_folder(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (target_folder.get() < 0) fail(platform::ErrnoText(errno));
  struct stat st {};
  if (::fstat(target_folder.get(), &st) != 0) fail(platform::ErrnoText(errno));
  if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    fail(QStringLiteral("the folder is not the user's own"));

  const platform::UniqueFd source(::open(platform::NativePath(run_archive).constData(), O_RDONLY | O_CLOEXEC));
  if (source.get() < 0) fail(platform::ErrnoText(errno));
  const int code = platform::ReplaceFileIn(target_folder.get(), name, QByteArray(),
                                           [&](int fd) { return platform::CopyAll(source.get(), fd); });
  if (code != 0) fail(platform::ErrnoText(code));
}

ArchiveFolderLock::ArchiveFolderLock(const QString& archive_path)
    : lock_(archive_path.isEmpty() ? -1 : OpenLockedFolder(platform::FolderPart(archive_path), LOCK_SH | LOCK_NB)) {}

}  // namespace tolvex::report
