/*
 * Splits and completes path text, finds the program's folders and tests what exists at a path.
 * Failures come back as empty text or false, so callers must check for an empty folder before
 * appending a name to it.
 */
#include "platform/paths.h"

#include "tolvex_user_temp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>

namespace tolvex::platform {

std::string IncludeTrailingDelimiter(const std::string& folder) {
  if (folder.empty() || folder.back() == kPathDelimiter) return folder;
  return folder + kPathDelimiter;
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.rfind(kPathDelimiter);
  // For "/a/b.so" this gives "b.so" and FolderPart gives "/a/"; joined they are the input again. A
  // path ending in the delimiter has an empty file name.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderPart(const std::string& path) {
  const size_t slash = path.rfind(kPathDelimiter);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExecutablePath() {
  std::string buffer(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  // readlink adds no terminator and returns the byte count, so the buffer is cut to that length.
  buffer.resize(static_cast<size_t>(n));
  return buffer;
}

std::string ExecutableFolder() { return FolderPart(ExecutablePath()); }

static std::string FolderFromEnvironment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  // A variable set to empty text counts as unset, so the result cannot become empty while the
  // fallback is not.
  return IncludeTrailingDelimiter((value && *value) ? value : fallback);
}

std::string TempFolder() {
  static std::mutex lock;
  const std::lock_guard<std::mutex> guard(lock);
  char folder[PATH_MAX];
  // Without a folder of the user's own there is nowhere safe: an empty answer makes every
  // path built on it relative and refused by the steps that create files.
  if (tolvex_user_temp_folder(folder, sizeof folder) != 0) return {};
  return folder;
}

std::string AllUsersFolder() { return FolderFromEnvironment("NORVA_ALLUSERS_DIR", "/var/lib"); }

bool PathExists(const std::string& path) {
  struct stat st {};
  // A link whose target is missing exists here, while FileExists, which follows it, returns false.
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace tolvex::platform
