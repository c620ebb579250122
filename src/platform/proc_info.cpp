#include "platform/proc_info.h"

#include "platform/paths.h"

#include <pwd.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <QFile>

#include <cerrno>
#include <string>

namespace tolvex::platform {

namespace {

QByteArray ReadSmallFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.read(1 << 20);
}

QString ProcPath(uint32_t pid, const char* leaf) {
  return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(leaf));
}

}  // namespace

int OpenProcessFd(uint32_t pid) {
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

uint32_t ParentIdFromStat(const QByteArray& stat) {
  // The name in parentheses may itself hold blanks and parentheses: the fields
  // that follow start after the last ")".
  const qsizetype close = stat.lastIndexOf(')');
  if (close < 0) return 0;
  const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
  if (fields.size() < 2) return 0;
  bool ok = false;
  const uint32_t ppid = fields[1].toUInt(&ok);
  return ok ? ppid : 0;
}

uint64_t ProcessStartTime(uint32_t pid) {
  if (pid == 0) return 0;
  const QByteArray stat = ReadSmallFile(ProcPath(pid, "stat"));
  const qsizetype close = stat.lastIndexOf(')');
  if (close < 0) return 0;
  // Fields from the third (state) on; the start time is the 22nd field.
  const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
  if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X" || fields[0] == "x") return 0;
  bool ok = false;
  const uint64_t start = fields[19].toULongLong(&ok);
  return ok ? start : 0;
}

QString ProcessImageName(uint32_t pid) {
  std::string buffer(4096, '\0');
  const QByteArray exe = NativePath(ProcPath(pid, "exe"));
  const ssize_t n = ::readlink(exe.constData(), buffer.data(), buffer.size() - 1);
  if (n > 0) {
    buffer.resize(static_cast<size_t>(n));
    QString path = QFile::decodeName(QByteArray::fromStdString(buffer));
    if (path.endsWith(QLatin1String(" (deleted)"))) path.chop(10);
    return FileNamePart(path);
  }
  return QString::fromLocal8Bit(ReadSmallFile(ProcPath(pid, "comm"))).trimmed();
}

QString ProcessCommandLine(uint32_t pid) {
  QByteArray raw = ReadSmallFile(ProcPath(pid, "cmdline"));
  while (raw.endsWith('\0')) raw.chop(1);
  raw.replace('\0', ' ');
  return QString::fromLocal8Bit(raw);
}

QString CurrentAccountName() {
  struct passwd pw {};
  struct passwd* found = nullptr;
  std::string buffer(16384, '\0');
  if (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  return QString::fromLocal8Bit(host) + u'\\' + QString::fromLocal8Bit(found->pw_name);
}

QString LinuxOsName() {
  QString pretty = QStringLiteral("Linux");
  for (const QByteArray& line : ReadSmallFile(QStringLiteral("/etc/os-release")).split('\n')) {
    if (!line.startsWith("PRETTY_NAME=")) continue;
    QByteArray value = line.mid(12).trimmed();
    if (value.size() >= 2 && (value.startsWith('"') || value.startsWith('\''))) value = value.mid(1, value.size() - 2);
    if (!value.isEmpty()) pretty = QString::fromUtf8(value);
    break;
  }
  struct utsname un {};
  const QString release = ::uname(&un) == 0 ? QString::fromLatin1(un.release) : QString();
  return pretty + u' ' + release + QStringLiteral(" x64");
}

}  // namespace tolvex::platform
