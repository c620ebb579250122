#include "report/daily_limit.h"

#include "host/log.h"
#include "platform/errno_text.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "platform/profile_ini.h"
#include "report/limit_file.h"

#include <QDir>

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <utility>

namespace tolvex::report {

namespace {

constexpr qint64 kSecondsPerDay = 86400;

// The folder is shared by every user of the machine: anyone may add a limit file, and
// the sticky bit keeps each file to the user who made it (a booking by another user then
// fails, is logged and refuses nothing).
constexpr mode_t kLimitFolderMode = 01777;

[[noreturn]] void FailFolder(const QString& folder, int code) {
  throw Error(QStringLiteral("Cannot create the limit folder '%1': %2").arg(folder, platform::ErrnoText(code)));
}

void CreateLimitFolder(const QString& folder) {
  QString path = folder;
  while (path.size() > 1 && path.endsWith(platform::kPathDelimiter)) path.chop(1);
  const QByteArray native = platform::NativePath(path);
  struct stat st {};
  if (::stat(native.constData(), &st) != 0) {
    if (errno != ENOENT) FailFolder(folder, errno);
    errno = 0;
    if (!QDir().mkpath(platform::FolderPart(path))) FailFolder(folder, errno ? errno : EACCES);
    if (::mkdir(native.constData(), kLimitFolderMode) == 0) {
      // mkdir applies the umask; the mode of a folder this program created is set whole.
      if (::chmod(native.constData(), kLimitFolderMode) != 0) FailFolder(folder, errno);
    } else if (errno != EEXIST) {
      FailFolder(folder, errno);
    }
    if (::stat(native.constData(), &st) != 0) FailFolder(folder, errno);
  }
  if (!S_ISDIR(st.st_mode)) FailFolder(folder, ENOTDIR);
}

// The file name part of the executable must make one plain file name in the limit folder
// and one section name that the INI file can hold; anything else is not booked.
void CheckExecutableName(const QString& name) {
  bool usable = !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
  for (const QChar c : name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) usable = false;
  if (usable) {
    const QString section = name + QStringLiteral("_00000000");
    usable = platform::ProfileIni::FromText(u'[' + section + u']').SectionNames() == QStringList{section};
  }
  if (!usable) throw Error(QStringLiteral("The executable name \"%1\" cannot name a limit file").arg(name));
}

// The limit file the last booking wrote, until SyncLimitBooking flushes it.
QString& BookedLimitFile() {
  static QString path;
  return path;
}

// The local calendar date counted as if it were a UTC date: the start of that day in
// seconds since 1970-01-01.
qint64 TodayValue() {
  return platform::LocalWallClockAsUtcSeconds(std::time(nullptr)) / kSecondsPerDay * kSecondsPerDay;
}

}  // namespace

void SyncLimitBooking() {
  const QString path = std::exchange(BookedLimitFile(), QString());
  if (path.isEmpty()) return;
  if (const int code = platform::SyncFile(path); code != 0)
    host::LogLastError(QStringLiteral("SyncLimitBooking: cannot flush '%1'").arg(path).toStdString(), code);
}

QString GetLimitFolder() { return platform::AllUsersFolder() + QStringLiteral("Norvalis") + platform::kPathDelimiter; }

bool IsDumpLimitReached(const TReportData& report) {
  bool reached = false;
  try {
    const QString name = platform::FileNamePart(report.ExeName);
    CheckExecutableName(name);
    const QString folder = GetLimitFolder();
    CreateLimitFolder(folder);
    const QString path = folder + QStringLiteral("KvExceptions_") + name + QStringLiteral(".ini");
    // Locked from the read to the save: runs booking at the same time count one by one.
    LimitFile file(path);
    platform::ProfileIni& ini = file.Ini();

    const QString section = name + u'_' + QStringLiteral("%1").arg(report.ExCode, 8, 16, QLatin1Char('0')).toUpper();
    const qint64 date = ini.ReadInteger(section, QStringLiteral("Date"), 0);
    const qint64 count = ini.ReadInteger(section, QStringLiteral("Count"), 0);
    const qint64 today = TodayValue();
    const bool same_day = date / kSecondsPerDay == today / kSecondsPerDay;

    if (date > 0 && same_day) reached = count >= kDailyDumpLimit;
    if (!reached) {
      // Date and count are booked in one save of the whole file, so a crash can never
      // leave a new date with an old count.
      if (same_day) {
        ini.WriteString(section, QStringLiteral("Count"), QString::number(count + 1));
      } else {
        ini.WriteString(section, QStringLiteral("Date"), QString::number(today));
        ini.WriteString(section, QStringLiteral("Count"), QStringLiteral("1"));
      }
      file.Save();
      BookedLimitFile() = path;
    }
  } catch (const std::exception& error) {
    host::LogException(&error, "IsDumpLimitReached");
  }
  return reached;
}

}  // namespace tolvex::report
