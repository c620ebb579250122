#include "platform/paths.h"

#include "tolvex_user_temp.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QFile>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>

namespace tolvex::platform {

QString IncludeTrailingDelimiter(const QString& folder) {
  if (folder.isEmpty() || folder.endsWith(kPathDelimiter)) return folder;
  return folder + kPathDelimiter;
}

QString FileNamePart(const QString& path) {
  const qsizetype slash = path.lastIndexOf(kPathDelimiter);
  return slash < 0 ? path : path.mid(slash + 1);
}

QString FolderPart(const QString& path) {
  const qsizetype slash = path.lastIndexOf(kPathDelimiter);
  return slash < 0 ? QString() : path.left(slash + 1);
}

QString ExecutablePath() {
  std::string buffer(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  buffer.resize(static_cast<size_t>(n));
  return QFile::decodeName(QByteArray::fromStdString(buffer));
}

QString ExecutableFolder() { return FolderPart(ExecutablePath()); }

static QString FolderFromEnvironment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  QString folder = (value && *value) ? QFile::decodeName(value) : QString::fromLatin1(fallback);
  return IncludeTrailingDelimiter(folder);
}

QString TempFolder() {
  static std::mutex lock;
  const std::lock_guard<std::mutex> guard(lock);
  char folder[PATH_MAX];
  // Without a folder of the user's own there is nowhere safe: an empty answer makes every
  // path built on it relative and refused by the steps that create files.
  if (tolvex_user_temp_folder(folder, sizeof folder) != 0) return {};
  return QFile::decodeName(folder);
}

QString AllUsersFolder() { return FolderFromEnvironment("NORVA_ALLUSERS_DIR", "/var/lib"); }

bool PathExists(const QString& path) {
  struct stat st {};
  return !path.isEmpty() && ::lstat(NativePath(path).constData(), &st) == 0;
}

bool FileExists(const QString& path) {
  struct stat st {};
  return !path.isEmpty() && ::stat(NativePath(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QByteArray NativePath(const QString& path) { return QFile::encodeName(path); }

}  // namespace tolvex::platform
