#include "report/working_folder.h"

#include "host/file_version.h"
#include "platform/errno_text.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/private_files.h"
#include "platform/proc_info.h"
#include "platform/text_fields.h"
#include "tolvex_handoff.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace tolvex::report {

namespace {

// The working folder and a run's folder hold a few entries each; their listing is bounded
// all the same.
constexpr int64_t kMaxListed = 100000;

// Whether the folder named "<kind>-<pid>-<start>-..." belongs to a process that has ended.
// Names of any other form are not ours to judge.
bool OwnerHasEnded(std::string_view name) {
  const std::vector<std::string_view> parts = platform::SplitText(name, '-');
  constexpr std::string_view run_prefix = TOLVEX_RUN_FOLDER_PREFIX;
  constexpr std::string_view crash_prefix = TOLVEX_CRASH_FOLDER_PREFIX;
  if (parts.size() < 4 || (parts[0] != run_prefix.substr(0, run_prefix.size() - 1) &&
                           parts[0] != crash_prefix.substr(0, crash_prefix.size() - 1)))
    return false;
  // Plain decimal numbers that fit their type; anything else is not a name of ours.
  uint32_t pid = 0;
  uint64_t start = 0;
  if (!platform::ParseDecimal(parts[1], &pid) || !platform::ParseDecimal(parts[2], &start)) return false;
  return platform::ProcessStartTime(pid) != start;
}

// Removes the files in the open folder, then the folder (name in parent).
bool RemoveFolderOfFiles(int parent, const char* name, int folder) {
  // Only files (and links, never followed) are expected inside; a sub-folder stays.
  for (const auto& leaf : platform::FolderEntryNames(folder, kMaxListed)) ::unlinkat(folder, leaf.data(), 0);
  return ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

std::string RunFolderPrefix() {
  const uint32_t pid = static_cast<uint32_t>(::getpid());
  return TOLVEX_RUN_FOLDER_PREFIX + std::to_string(pid) + "-" + std::to_string(platform::ProcessStartTime(pid)) + "-";
}

int OpenLockedFolder(const std::string& path, int operation) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::flock(fd, operation) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int CreateRunFolder(const std::string& working_folder, std::string* path) {
  std::string name = working_folder + RunFolderPrefix() + "XXXXXX";
  // mkdtemp makes the folder 0700 whatever the umask.
  if (!::mkdtemp(name.data())) throw platform::PrivatePathError("Cannot create a folder in '" + working_folder + "'");
  *path = name + '/';
  // Locked from the start: a clean-up of another run never takes a live run's folder.
  const int fd = OpenLockedFolder(*path, LOCK_EX | LOCK_NB);
  if (fd < 0) {
    ::rmdir(name.c_str());
    throw platform::PrivatePathError("Cannot lock the folder '" + *path + "'");
  }
  return fd;
}

}  // namespace

std::string ReportWorkingFolder() {
  const std::string temp = host::GetTempFolder();
  if (temp.empty()) throw Error("The user has no temporary folder of their own");
  return temp + TOLVEX_WORKING_FOLDER_NAME "/";
}

int RemoveLeftoversOfDeadRuns(const std::string& working_folder) {
  const platform::UniqueFd parent(::open(working_folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (parent.get() < 0) return 0;
  // Files older versions kept directly in the folder; a live run of today never does.
  ::unlinkat(parent.get(), "Dump.dmp", 0);
  ::unlinkat(parent.get(), "ExtraData.xml", 0);

  int removed = 0;
  for (const auto& entry : platform::FolderEntryNames(parent.get(), kMaxListed)) {
    if (!OwnerHasEnded(entry.data())) continue;
    const platform::UniqueFd folder(
        ::openat(parent.get(), entry.data(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) continue;
    struct stat st {};
    if (::fstat(folder.get(), &st) != 0 || st.st_uid != ::geteuid()) continue;
    // A run still writing or sending from the folder holds a lock on it.
    if (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (RemoveFolderOfFiles(parent.get(), entry.data(), folder.get())) ++removed;
  }
  return removed;
}

RunFolder::RunFolder(const std::string& working_folder) : lock_(CreateRunFolder(working_folder, &path_)) {}

RunFolder::~RunFolder() {
  std::string folder = path_;
  folder.pop_back();
  // No slash: npos + 1 is 0, an empty parent that never opens.
  const size_t slash = folder.rfind('/');
  const platform::UniqueFd parent(
      ::open(folder.substr(0, slash + 1).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (parent.get() >= 0) RemoveFolderOfFiles(parent.get(), folder.substr(slash + 1).c_str(), lock_.get());
}

void PublishArchive(const std::string& run_archive, const std::string& archive_path) {
  const auto fail = [&](const std::string& why) {
    throw platform::PrivatePathError("Cannot put the archive at '" + archive_path + "': " + why);
  };
  std::string folder = platform::FolderPart(archive_path);
  const std::string name = platform::FileNamePart(archive_path);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty() || name.empty()) fail("not a full path");
  // The folder is opened once, not followed when it is a link, and used through that
  // handle only: a folder that went away or was put there by someone else gets nothing.
  const platform::UniqueFd target_folder(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (target_folder.get() < 0) fail(platform::ErrnoText(errno));
  struct stat st {};
  if (::fstat(target_folder.get(), &st) != 0) fail(platform::ErrnoText(errno));
  if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) fail("the folder is not the user's own");

  const platform::UniqueFd source(::open(run_archive.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.get() < 0) fail(platform::ErrnoText(errno));
  const int code = platform::ReplaceFileIn(target_folder.get(), name, std::string(),
                                           [&](int fd) { return platform::CopyAll(source.get(), fd); });
  if (code != 0) fail(platform::ErrnoText(code));
}

ArchiveFolderLock::ArchiveFolderLock(const std::string& archive_path)
    : lock_(archive_path.empty() ? -1 : OpenLockedFolder(platform::FolderPart(archive_path), LOCK_SH | LOCK_NB)) {}

}  // namespace tolvex::report
