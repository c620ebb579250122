#include "platform/profile_ini.h"

#include "platform/errno_text.h"
#include "platform/file_io.h"
#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tolvex::platform {

namespace {

bool IsHeader(const QString& line, QString* name) {
  const QString t = line.trimmed();
  if (!t.startsWith(u'[')) return false;
  const qsizetype close = t.indexOf(u']');
  if (close < 0) return false;
  if (name) *name = t.mid(1, close - 1).trimmed();
  return true;
}

bool SplitKey(const QString& line, QString* key, QString* value) {
  const qsizetype eq = line.indexOf(u'=');
  if (eq < 0) return false;
  *key = line.left(eq).trimmed();
  if (value) *value = line.mid(eq + 1).trimmed();
  return true;
}

[[noreturn]] void Fail(const QString& what, const QString& path, int code) {
  throw ProfileIniError(QString::fromLatin1("%1 '%2': %3").arg(what, path, ErrnoText(code)).toStdString());
}

}  // namespace

ProfileIni ProfileIni::FromText(const QString& text) {
  ProfileIni ini;
  QString normalized = text;
  normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  ini.lines_ = normalized.split(u'\n');
  if (!ini.lines_.isEmpty() && ini.lines_.last().isEmpty()) ini.lines_.removeLast();
  return ini;
}

ProfileIni ProfileIni::Load(const QString& path, qint64 max_bytes) {
  InputFileOptions options;
  options.max_bytes = max_bytes;
  options.follow_links = false;
  const InputFile file = ReadInputFile(path, options);
  if (file.status == InputFile::Status::Missing && file.error == ENOENT) return {};
  if (!file.ok()) {
    throw ProfileIniError(QString::fromLatin1("Cannot read '%1': %2").arg(path, file.Why()).toStdString());
  }
  return FromText(QString::fromUtf8(file.bytes));
}

qsizetype ProfileIni::FindSection(const QString& section) const {
  QString name;
  for (qsizetype i = 0; i < lines_.size(); ++i)
    if (IsHeader(lines_[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

qsizetype ProfileIni::SectionEnd(qsizetype header) const {
  qsizetype i = header + 1;
  while (i < lines_.size() && !IsHeader(lines_[i], nullptr)) ++i;
  return i;
}

std::optional<QString> ProfileIni::Value(const QString& section, const QString& key) const {
  const qsizetype header = FindSection(section);
  if (header < 0) return std::nullopt;
  const qsizetype end = SectionEnd(header);
  QString k, v;
  for (qsizetype i = header + 1; i < end; ++i) {
    if (lines_[i].trimmed().startsWith(u';')) continue;
    if (SplitKey(lines_[i], &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) {
      // The profile functions drop one pair of enclosing quotes.
      if (v.size() >= 2 && ((v.startsWith(u'"') && v.endsWith(u'"')) || (v.startsWith(u'\'') && v.endsWith(u'\''))))
        v = v.mid(1, v.size() - 2);
      return v;
    }
  }
  return std::nullopt;
}

QString ProfileIni::ReadString(const QString& section, const QString& key, const QString& fallback) const {
  return Value(section, key).value_or(fallback);
}

qint64 ProfileIni::ReadInteger(const QString& section, const QString& key, qint64 fallback) const {
  const auto v = Value(section, key);
  if (!v) return fallback;
  bool ok = false;
  const qint64 n = v->toLongLong(&ok, 10);
  return ok ? n : fallback;
}

QStringList ProfileIni::SectionNames() const {
  QStringList names;
  QString name;
  for (const QString& line : lines_)
    if (IsHeader(line, &name)) names << name;
  return names;
}

void ProfileIni::WriteString(const QString& section, const QString& key, const QString& value) {
  const QString entry = key + u'=' + value;
  qsizetype header = FindSection(section);
  if (header < 0) {
    lines_ << (u'[' + section + u']') << entry;
    return;
  }
  const qsizetype end = SectionEnd(header);
  QString k;
  qsizetype last_content = header;
  for (qsizetype i = header + 1; i < end; ++i) {
    if (!lines_[i].trimmed().isEmpty()) last_content = i;
    if (lines_[i].trimmed().startsWith(u';')) continue;
    if (SplitKey(lines_[i], &k, nullptr) && k.compare(key, Qt::CaseInsensitive) == 0) {
      lines_[i] = entry;
      return;
    }
  }
  lines_.insert(last_content + 1, entry);
}

QString ProfileIni::ToText() const {
  QString text;
  for (const QString& line : lines_) text += line + QLatin1String("\r\n");
  return text;
}

void ProfileIni::Save(const QString& path, bool flush_first) const {
  const QByteArray target = NativePath(path);
  QByteArray temp = NativePath(FolderPart(path)) + '.' + NativePath(FileNamePart(path)) + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) Fail(QStringLiteral("Cannot create temporary file for"), path, errno);
  int code = WriteAll(fd, ToText().toUtf8());
  if (code == 0 && ::fchmod(fd, 0600) != 0) code = errno;
  if (code == 0 && flush_first && ::fsync(fd) != 0) code = errno;
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code == 0 && ::rename(temp.constData(), target.constData()) != 0) code = errno;
  if (code != 0) {
    ::unlink(temp.constData());
    Fail(QStringLiteral("Cannot write"), path, code);
  }
}

}  // namespace tolvex::platform
