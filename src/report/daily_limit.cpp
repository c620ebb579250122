#include "report/daily_limit.h"

#include "host/log.h"
#include "platform/errno_text.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "platform/private_files.h"
#include "platform/profile_ini.h"
#include "report/limit_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>

namespace tolvex::report {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// The folder is shared by every user of the machine: anyone may add a limit file, and
// the sticky bit keeps each file to the user who made it (a booking by another user then
// fails, is logged and refuses nothing).
constexpr mode_t kLimitFolderMode = 01777;

[[noreturn]] void FailFolder(const std::string& folder, int code) {
  throw Error("Cannot create the limit folder '" + folder + "': " + platform::ErrnoText(code));
}

void CreateLimitFolder(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) FailFolder(folder, errno);
    if (const int code = platform::MakeFolderPath(platform::FolderPart(path), 0777); code != 0)
      FailFolder(folder, code);
    if (::mkdir(path.c_str(), kLimitFolderMode) == 0) {
      // mkdir applies the umask; the mode of a folder this program created is set whole.
      if (::chmod(path.c_str(), kLimitFolderMode) != 0) FailFolder(folder, errno);
    } else if (errno != EEXIST) {
      FailFolder(folder, errno);
    }
    if (::stat(path.c_str(), &st) != 0) FailFolder(folder, errno);
  }
  if (!S_ISDIR(st.st_mode)) FailFolder(folder, ENOTDIR);
}

// The file name part of the executable must make one plain file name in the limit folder
// and one section name that the INI file can hold; anything else is not booked.
void CheckExecutableName(const std::string& name) {
  bool usable = !name.empty() && name != "." && name != "..";
  // The bytes of a multi-byte UTF-8 character are all 0x80 or above.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) usable = false;
  if (usable) {
    const std::string section = name + "_00000000";
    usable = platform::ProfileIni::FromText("[" + section + "]").SectionNames() == std::vector<std::string>{section};
  }
  if (!usable) throw Error("The executable name \"" + name + "\" cannot name a limit file");
}

// The limit file the last booking wrote, until SyncLimitBooking flushes it.
std::string& BookedLimitFile() {
  static std::string path;
  return path;
}

// The local calendar date counted as if it were a UTC date: the start of that day in
// seconds since 1970-01-01.
int64_t TodayValue() {
  return platform::LocalWallClockAsUtcSeconds(std::time(nullptr)) / kSecondsPerDay * kSecondsPerDay;
}

}  // namespace

void SyncLimitBooking() {
  const std::string path = std::exchange(BookedLimitFile(), std::string());
  if (path.empty()) return;
  if (const int code = platform::SyncFile(path); code != 0)
    host::LogLastError("SyncLimitBooking: cannot flush '" + path + "'", code);
}

std::string GetLimitFolder() { return platform::AllUsersFolder() + "Norvalis/"; }

bool IsDumpLimitReached(const TReportData& report) {
  bool reached = false;
  try {
    const std::string name = platform::FileNamePart(report.ExeName);
    CheckExecutableName(name);
    const std::string folder = GetLimitFolder();
    CreateLimitFolder(folder);
    const std::string path = folder + "KvExceptions_" + name + ".ini";
    // Locked from the read to the save: runs booking at the same time count one by one.
    LimitFile file(path);
    platform::ProfileIni& ini = file.Ini();

    char code[9];
    std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(report.ExCode));
    const std::string section = name + '_' + code;
    const int64_t date = ini.ReadInteger(section, "Date", 0);
    const int64_t count = ini.ReadInteger(section, "Count", 0);
    const int64_t today = TodayValue();
    const bool same_day = date / kSecondsPerDay == today / kSecondsPerDay;

    if (date > 0 && same_day) reached = count >= kDailyDumpLimit;
    if (!reached) {
      // Date and count are booked in one save of the whole file, so a crash can never
      // leave a new date with an old count.
      if (same_day) {
        ini.WriteString(section, "Count", std::to_string(count + 1));
      } else {
        ini.WriteString(section, "Date", std::to_string(today));
        ini.WriteString(section, "Count", "1");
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
