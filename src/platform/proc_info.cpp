/*
 * Answers questions about processes and the host from the small text files under /proc, from
 * /etc/os-release and from system calls. The text readers pull a whole file into memory with
 * ReadSmallFile and then cut out the wanted field. A file that cannot be opened reads as empty
 * text, which the stat parsers turn into 0. Nothing is cached, so two calls for one pid can see
 * different processes when the identifier is reused in between.
 */
#include "platform/proc_info.h"

#include "platform/paths.h"
#include "platform/space_trim.h"
#include "platform/text_fields.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tolvex::platform {

namespace {

std::string ReadSmallFile(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[16384];
  // Files under /proc report no useful size, so reading goes on until end of file, an error or 1
  // MiB; the last read is shortened to land exactly on that cap.
  while (bytes.size() < (1 << 20)) {
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, (size_t{1} << 20) - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

std::string ProcPath(uint32_t pid, const char* leaf) { return "/proc/" + std::to_string(pid) + "/" + leaf; }

// The fields after the process name: from the third (state) on.
std::vector<std::string_view> FieldsAfterName(std::string_view stat) {
  // The name in parentheses may itself hold blanks and parentheses: the fields
  // that follow start after the last ")".
  const size_t close = stat.rfind(')');
  if (close == std::string_view::npos) return {};
  // Skips the ")" and the blank after it; the min keeps substr from throwing when the text ends at
  // the ")". "7 (a) b) S 1" gives "S", "1". The pieces are views, so the caller's text must
  // outlive them.
  return SplitText(stat.substr(std::min(close + 2, stat.size())), ' ');
}

// Without the blanks and controls 9 to 13 at either end.
std::string_view TrimAscii(std::string_view text) {
  const char* const kBlanks = " \t\n\v\f\r";
  const size_t begin = text.find_first_not_of(kBlanks);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(kBlanks) - begin + 1);
}

}  // namespace

int OpenProcessFd(uint32_t pid) {
  // pid_t is signed: a larger value would turn negative in the cast below.
  if (pid == 0 || pid > 0x7fffffffu) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
}

uint32_t ParentProcessId(uint32_t pid) {
  if (pid == 0) return 0;
  return ParentIdFromStat(ReadSmallFile(ProcPath(pid, "stat")));
}

uint32_t ParentIdFromStat(std::string_view stat) {
  const std::vector<std::string_view> fields = FieldsAfterName(stat);
  // Index is field number minus 3, so the parent, field 4, is fields[1].
  if (fields.size() < 2) return 0;
  uint32_t ppid = 0;
  return ParseDecimal(fields[1], &ppid) ? ppid : 0;
}

uint64_t ProcessStartTime(uint32_t pid) {
  if (pid == 0) return 0;
  // The start time is the 22nd field.
  const std::string stat = ReadSmallFile(ProcPath(pid, "stat"));
  const std::vector<std::string_view> fields = FieldsAfterName(stat);
  // Field 22 is fields[19], hence at least 20 pieces. Z is a zombie, X and x are dead.
  if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X" || fields[0] == "x") return 0;
  uint64_t start = 0;
  return ParseDecimal(fields[19], &start) ? start : 0;
}

std::string ProcessImageName(uint32_t pid) {
  std::string buffer(4096, '\0');
  const std::string exe = ProcPath(pid, "exe");
  const ssize_t n = ::readlink(exe.c_str(), buffer.data(), buffer.size() - 1);
  if (n > 0) {
    buffer.resize(static_cast<size_t>(n));
    // The kernel appends these 10 characters once the executable's file has been unlinked, as when
    // it is replaced during a run.
    if (buffer.ends_with(" (deleted)")) buffer.resize(buffer.size() - 10);
    return FileNamePart(buffer);
  }
  // Reached when the exe link cannot be read, as for kernel threads; the kernel cuts comm to 15
  // characters and ends it with a newline.
  return std::string(TrimSpaces(ReadSmallFile(ProcPath(pid, "comm"))));
}

std::string ProcessCommandLine(uint32_t pid) {
  // Arguments are separated by NUL bytes. Those at the end go first, so they leave no trailing
  // blanks.
  std::string raw = ReadSmallFile(ProcPath(pid, "cmdline"));
  while (!raw.empty() && raw.back() == '\0') raw.pop_back();
  for (char& c : raw)
    if (c == '\0') c = ' ';
  return raw;
}

std::string CurrentAccountName() {
  struct passwd pw {};
  struct passwd* found = nullptr;
  std::string buffer(16384, '\0');
  // A missing account is reported as 0 with found left null, so both are tested. The name found
  // points into buffer.
  if (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  return std::string(host) + '\\' + found->pw_name;
}

std::string LinuxOsName() {
  std::string pretty = "Linux";
  const std::string release_file = ReadSmallFile("/etc/os-release");
  for (const std::string_view line : SplitText(release_file, '\n')) {
    if (!line.starts_with("PRETTY_NAME=")) continue;
    std::string_view value = TrimAscii(line.substr(12));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) value = value.substr(1, value.size() - 2);
    // An empty value keeps the "Linux" default.
    if (!value.empty()) pretty = value;
    break;
  }
  struct utsname un {};
  const std::string release = ::uname(&un) == 0 ? un.release : "";
  return pretty + ' ' + release + " x64";
}

}  // namespace tolvex::platform
