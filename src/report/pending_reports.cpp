#include "report/pending_reports.h"

#include "host/log.h"
#include "host/settings_store.h"
#include "host/tolvex_settings.h"
#include "platform/errno_text.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/private_files.h"
#include "platform/registry_file.h"
#include "platform/unique_fd.h"
#include "report/connection_ways.h"
#include "tolvex_pending_folder.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

namespace tolvex::report {

namespace {

using host::LogTrace;

constexpr char kRecordHeader[] = "[TolvexPendingReport]";
constexpr char kRecordSuffix[] = TOLVEX_PENDING_RECORD_SUFFIX;
constexpr char kArchiveSuffix[] = ".kvrep";
constexpr char kPartSuffix[] = ".part";
// The folder is listed up to this many names: never without bound.
constexpr qsizetype kMaxListed = 10001;
// What a run that is writing a report leaves for a moment; older than this it is a leftover.
constexpr int64_t kLeftoverSeconds = 3600;

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

void Trace(const QString& text) { LogTrace("PendingReports: " + text.toStdString()); }

// The text fields of a record, in their order, with their place in the form.
struct FieldRef {
  const char* name;
  std::string TUploadForm::*field;
};
constexpr FieldRef kFormFields[] = {
    {"ArchiveName", &TUploadForm::ArchiveName}, {"IssueDescription", &TUploadForm::IssueDescription},
    {"UserEmail", &TUploadForm::UserEmail},     {"ExceptionCode", &TUploadForm::ExceptionCode},
    {"BinaryName", &TUploadForm::BinaryName},   {"BinaryVersion", &TUploadForm::BinaryVersion},
    {"DateTime", &TUploadForm::DateTime},
};

// One pending report found in the folder.
struct Entry {
  QString id;
  QString record_path;
  QString archive_path;
  TPendingRecord record;
  qint64 archive_bytes = 0;
};

bool OwnedAndClosed(const struct stat& st) {
  return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Fills a new file beside `path` through `fill` (0, or an errno) and renames it there: a
// reader sees the whole file or none.
template <class Fill>
void ReplaceWhole(const QString& path, Fill fill) {
  const platform::UniqueFd folder(
      ::open(platform::FolderPart(path.toStdString()).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  const int code = folder.get() < 0 ? errno
                                    : platform::ReplaceFileIn(folder.get(), platform::FileNamePart(path.toStdString()),
                                                              kPartSuffix, fill);
  if (code != 0)
    throw platform::PrivatePathError(QStringLiteral("Cannot write '%1': %2")
                                         .arg(path, QString::fromStdString(platform::ErrnoText(code)))
                                         .toStdString());
}

void WriteWhole(const QString& path, const QByteArray& bytes) {
  ReplaceWhole(path, [&](int fd) { return platform::WriteAll(fd, bytes.toStdString()); });
}

// Copies the file at `from` to `to`, streaming, whole at once.
void CopyWhole(const QString& from, const QString& to) {
  const platform::UniqueFd source(::open(from.toStdString().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (source.get() < 0)
    throw platform::PrivatePathError(QStringLiteral("Cannot read '%1': %2")
                                         .arg(from, QString::fromStdString(platform::ErrnoText(errno)))
                                         .toStdString());
  ReplaceWhole(to, [&](int fd) { return platform::CopyAll(source.get(), fd); });
}

// The pending folder's path by the shared rule, and the state folder above it (empty in
// the temporary-folder case); nothing is made.
bool PendingFolderPaths(QString* folder, QString* state) {
  char path[PATH_MAX];
  char state_path[PATH_MAX];
  if (tolvex_pending_folder(path, sizeof path, state_path, sizeof state_path) != 0) return false;
  *folder = QFile::decodeName(path);
  *state = QFile::decodeName(state_path);
  return true;
}

// Removes a report's two files (the archive first: a record without one is removed as
// unreadable by the next look) unless a run holds the record's lock.
bool RemoveUnlessClaimed(const Entry& entry) {
  const platform::UniqueFd fd(
      ::open(entry.record_path.toStdString().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
  platform::RemoveFileIfExists(entry.archive_path.toStdString());
  platform::RemoveFileIfExists(entry.record_path.toStdString());
  return true;
}

// Reads the record and checks its archive; the reason when they do not make a pending
// report of the user's, with *own telling whether the files are the user's to remove.
QString CheckEntry(Entry& entry, bool* own) {
  *own = true;
  platform::InputFileOptions options;
  options.max_bytes = kPendingRecordMaxBytes;
  options.follow_links = false;
  const platform::InputFile file = platform::ReadInputFile(entry.record_path.toStdString(), options);
  if (!file.ok()) return QString::fromStdString(file.Why());
  if (file.info.st_uid != ::geteuid()) {
    *own = false;
    return QStringLiteral("the record belongs to another user");
  }
  if (!OwnedAndClosed(file.info)) return QStringLiteral("others may write the record");
  const std::optional<TPendingRecord> record = ParsePendingRecord(QByteArray::fromStdString(file.bytes));
  if (!record) return QStringLiteral("the record does not parse");
  entry.record = *record;
  entry.record.Form.Archive = entry.archive_path.toStdString();
  struct stat st {};
  if (::lstat(entry.archive_path.toStdString().c_str(), &st) != 0) return QStringLiteral("no archive");
  if (!S_ISREG(st.st_mode)) return QStringLiteral("the archive is not a plain file");
  if (st.st_uid != ::geteuid()) {
    *own = false;
    return QStringLiteral("the archive belongs to another user");
  }
  if (!OwnedAndClosed(st)) return QStringLiteral("others may write the archive");
  if (st.st_size <= 0 || st.st_size > kPendingMaxBytes) return QStringLiteral("the archive's size is out of bounds");
  entry.archive_bytes = st.st_size;
  return QString();
}

// Every pending report in the folder that passes CheckEntry, oldest first; removes (where
// the user's own) what does not, and what writers left over long ago.
std::vector<Entry> Look(const QString& folder) {
  std::vector<Entry> entries;
  const platform::UniqueFd dir_fd(
      ::open(folder.toStdString().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dir_fd.get() < 0) return entries;
  QStringList names;
  for (const std::string& name : platform::FolderEntryNames(dir_fd.get(), kMaxListed))
    names << QFile::decodeName(QByteArray::fromStdString(name));
  names.sort();
  for (const QString& name : names) {
    const QString path = folder + name;
    struct stat st {};
    if (::lstat(path.toStdString().c_str(), &st) != 0) continue;
    const bool own = st.st_uid == ::geteuid();
    if (name.endsWith(QLatin1String(kRecordSuffix))) {
      Entry entry;
      entry.id = name.chopped(static_cast<qsizetype>(sizeof kRecordSuffix - 1));
      entry.record_path = path;
      entry.archive_path = folder + entry.id + QLatin1String(kArchiveSuffix);
      bool own_entry = true;
      const QString why = CheckEntry(entry, &own_entry);
      if (why.isEmpty()) {
        entries.push_back(entry);
      } else if (own_entry && own) {
        Trace(QStringLiteral("%1 is not a pending report (%2); removed").arg(name, why));
        RemoveUnlessClaimed(entry);
      } else {
        Trace(QStringLiteral("%1 is not a pending report (%2); skipped").arg(name, why));
      }
      continue;
    }
    // An archive has its record; a part file is a writer's for a moment.
    const bool archive =
        name.endsWith(QLatin1String(kArchiveSuffix)) &&
        names.contains(name.chopped(static_cast<qsizetype>(sizeof kArchiveSuffix - 1)) + QLatin1String(kRecordSuffix));
    if (archive) continue;
    const bool recent = Now() - static_cast<int64_t>(st.st_mtime) < kLeftoverSeconds;
    if ((name.endsWith(QLatin1String(kPartSuffix)) || name.endsWith(QLatin1String(kArchiveSuffix))) && recent) continue;
    if (own && !S_ISDIR(st.st_mode)) {
      Trace(QStringLiteral("%1 is not a pending report; removed").arg(name));
      platform::RemoveFileIfExists(path.toStdString());
    } else {
      Trace(QStringLiteral("%1 is not a pending report; skipped").arg(name));
    }
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.record.Made < b.record.Made || (a.record.Made == b.record.Made && a.id < b.id);
  });
  return entries;
}

// Applies the caps, newest first; returns what stays, oldest first.
std::vector<Entry> ApplyCaps(std::vector<Entry> entries) {
  std::vector<Entry> kept;
  qint64 bytes = 0;
  const int64_t now = Now();
  std::reverse(entries.begin(), entries.end());
  for (const Entry& entry : entries) {
    QString why;
    if (now - entry.record.Made > kPendingMaxAgeSeconds)
      why = QStringLiteral("older than 14 days");
    else if (static_cast<int>(kept.size()) >= kPendingMaxReports)
      why = QStringLiteral("more than 5 pending reports");
    else if (bytes + entry.archive_bytes > kPendingMaxBytes)
      why = QStringLiteral("more than 50 MB of pending reports");
    if (why.isEmpty()) {
      bytes += entry.archive_bytes;
      kept.push_back(entry);
    } else if (RemoveUnlessClaimed(entry)) {
      Trace(QStringLiteral("Pending report %1 removed: %2").arg(entry.id, why));
    }
  }
  std::reverse(kept.begin(), kept.end());
  return kept;
}

// The pending folder when it exists and is the user's; empty otherwise (nothing pending).
QString ExistingPendingFolder() {
  QString folder, state;
  if (!PendingFolderPaths(&folder, &state)) return {};
  struct stat st {};
  QByteArray native = folder.toUtf8();
  native.chop(1);
  if (::lstat(native.constData(), &st) != 0) return {};
  if (!S_ISDIR(st.st_mode) || !OwnedAndClosed(st)) {
    Trace(QStringLiteral("The folder '%1' is not the user's own; skipped").arg(folder));
    return {};
  }
  return folder;
}

// The form's bytes are as good as the archive's: sent only to the server it was made for.
QString CurrentServer() { return QString::fromStdString(host::ReadTolvexSetting("ReportServer")); }

enum class SendResult { kSkipped, kSent, kFailedMayPass, kRemoved };

// Claims, sends and settles one report.
SendResult SendOne(const Entry& listed, const QString& server) {
  const platform::UniqueFd fd(
      ::open(listed.record_path.toStdString().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return SendResult::kSkipped;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    Trace(QStringLiteral("Pending report %1 is being sent by another run").arg(listed.id));
    return SendResult::kSkipped;
  }
  // Still the record in the folder (not one a finished run removed or replaced)?
  struct stat held {
  }, now_there{};
  if (::fstat(fd.get(), &held) != 0 || held.st_nlink == 0 ||
      ::lstat(listed.record_path.toStdString().c_str(), &now_there) != 0 || held.st_ino != now_there.st_ino ||
      held.st_dev != now_there.st_dev)
    return SendResult::kSkipped;
  platform::InputFile file;
  platform::ReadOpenedFile(fd.get(), kPendingRecordMaxBytes, &file);
  const std::optional<TPendingRecord> parsed =
      file.ok() ? ParsePendingRecord(QByteArray::fromStdString(file.bytes)) : std::nullopt;
  if (!parsed) return SendResult::kSkipped;
  TPendingRecord record = *parsed;
  record.Form.Archive = listed.archive_path.toStdString();
  // A wait longer than its tries ask for was written before the clock went back: over now.
  const int64_t wait = record.NextTry - Now();
  if (wait > 0 && wait <= PendingRetryDelay(record.Tries)) return SendResult::kSkipped;
  if (record.Server != server) {
    Trace(QStringLiteral("Pending report %1 was made for another server; not sent").arg(listed.id));
    return SendResult::kSkipped;
  }
  Trace(QStringLiteral("Sending pending report %1 (try %2)").arg(listed.id).arg(record.Tries + 1));
  const TUploadDeadline deadline = std::chrono::steady_clock::now() + UploadTimeBound(listed.archive_bytes);
  const TSendOutcome outcome = SendOverAllConnectionWays(record.Form, nullptr, deadline);
  if (outcome == TSendOutcome::kSent || !MayPassLater(outcome)) {
    platform::RemoveFileIfExists(listed.archive_path.toStdString());
    platform::RemoveFileIfExists(listed.record_path.toStdString());
    Trace(outcome == TSendOutcome::kSent ? QStringLiteral("Pending report %1 sent").arg(listed.id)
                                         : QStringLiteral("Pending report %1 refused; removed").arg(listed.id));
    return outcome == TSendOutcome::kSent ? SendResult::kSent : SendResult::kRemoved;
  }
  record.Tries += 1;
  record.NextTry = Now() + PendingRetryDelay(record.Tries);
  WriteWhole(listed.record_path, PendingRecordText(record));
  Trace(
      QStringLiteral("Pending report %1 not sent; next try in %2 seconds").arg(listed.id).arg(record.NextTry - Now()));
  return SendResult::kFailedMayPass;
}

}  // namespace

QByteArray PendingRecordText(const TPendingRecord& record) {
  QByteArray text = QByteArray(kRecordHeader) + "\r\n";
  const auto add = [&](const char* name, const QString& value) {
    text += QByteArray(name) + '=' + value.toUtf8().toPercentEncoding() + "\r\n";
  };
  add("Server", record.Server);
  add("Made", QString::number(record.Made));
  add("Tries", QString::number(record.Tries));
  add("NextTry", QString::number(record.NextTry));
  for (const FieldRef& field : kFormFields) add(field.name, QString::fromStdString(record.Form.*field.field));
  return text;
}

std::optional<TPendingRecord> ParsePendingRecord(const QByteArray& text) {
  if (text.size() > kPendingRecordMaxBytes) return std::nullopt;
  const QList<QByteArray> lines = text.split('\n');
  if (lines.isEmpty() || lines[0].trimmed() != kRecordHeader) return std::nullopt;
  QHash<QByteArray, QString> values;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    QByteArray line = lines[i];
    if (line.endsWith('\r')) line.chop(1);
    if (line.isEmpty()) continue;
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0) return std::nullopt;
    const QByteArray decoded = QByteArray::fromPercentEncoding(line.mid(eq + 1));
    const QString value = QString::fromUtf8(decoded);
    if (value.toUtf8() != decoded) return std::nullopt;  // not UTF-8
    values.insert(line.left(eq), value);
  }
  TPendingRecord record;
  bool made_ok = false, tries_ok = false, next_ok = false;
  record.Server = values.value("Server");
  record.Made = values.value("Made").toLongLong(&made_ok);
  record.Tries = values.value("Tries").toInt(&tries_ok);
  record.NextTry = values.value("NextTry").toLongLong(&next_ok);
  if (!made_ok || !tries_ok || !next_ok || record.Server.isEmpty() || record.Made <= 0 || record.Tries < 1)
    return std::nullopt;
  for (const FieldRef& field : kFormFields) {
    if (!values.contains(field.name)) return std::nullopt;
    record.Form.*field.field = values.value(field.name).toStdString();
  }
  if (record.Form.ArchiveName.empty() || record.Form.ArchiveName.find('/') != std::string::npos) return std::nullopt;
  return record;
}

int64_t PendingRetryDelay(int32_t tries) {
  int64_t base = 15 * 60;
  bool ok = false;
  const int test_value = QString::fromStdString(host::ReadTolvexSetting(kTestOnlyRetrySetting)).toInt(&ok);
  if (ok && test_value >= 0 && test_value < base) base = test_value;
  if (tries <= 1) return base;
  if (tries == 2) return base * 4;
  if (tries == 3) return base * 24;
  return base * 96;
}

bool KeepingUnsentReports() {
  const QString key = QString::fromLatin1(host::kTolvexSettingsKey);
  const QString name = QLatin1String(kKeepUnsentReportsSetting);
  if (const auto dword =
          platform::ReadRegistryDword(platform::RegHiveId::LocalMachine, key.toStdString(), name.toStdString()))
    return *dword != 0;
  return QString::fromStdString(host::ReadTolvexSetting(name.toStdString())).trimmed() != QLatin1String("0");
}

QString EnsurePendingFolder() {
  QString folder, state;
  if (!PendingFolderPaths(&folder, &state)) throw Error("The user has no folder for pending reports");
  if (!state.isEmpty()) {
    // The state folder and what is missing above it are made private to the user.
    std::string failed;
    if (const int code = platform::MakeFolderPath(state.toStdString(), 0700, &failed); code != 0)
      throw platform::PrivatePathError("Cannot create folder '" + failed + "': " + platform::ErrnoText(code));
    platform::EnsurePrivateFolder(platform::FolderPart(folder.chopped(1).toStdString()));
  }
  platform::EnsurePrivateFolder(folder.toStdString());
  return folder;
}

bool KeepPendingReport(const TUploadForm& form) {
  try {
    if (!KeepingUnsentReports()) {
      LogTrace("KeepPendingReport: keeping unsent reports is switched off");
      return false;
    }
    const QString folder = EnsurePendingFolder();
    TPendingRecord record;
    record.Server = CurrentServer();
    record.Made = Now();
    record.Tries = 1;
    record.NextTry = record.Made + PendingRetryDelay(1);
    record.Form = form;
    // Named by the millisecond it was kept: the names sort as the reports were made.
    const QString id = QStringLiteral("%1-%2")
                           .arg(QDateTime::currentMSecsSinceEpoch(), 14, 10, QLatin1Char('0'))
                           .arg(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFull, 10, 16, QLatin1Char('0'));
    const QString archive = folder + id + QLatin1String(kArchiveSuffix);
    CopyWhole(QString::fromStdString(form.Archive), archive);
    try {
      WriteWhole(folder + id + QLatin1String(kRecordSuffix), PendingRecordText(record));
    } catch (...) {
      platform::RemoveFileIfExists(archive.toStdString());
      throw;
    }
    LogTrace(QStringLiteral("KeepPendingReport: Report kept to be sent later (%1)").arg(id).toStdString());
    const std::vector<Entry> kept = ApplyCaps(Look(folder));
    return std::any_of(kept.begin(), kept.end(), [&](const Entry& e) { return e.id == id; });
  } catch (...) {
    host::LogCurrentException("KeepPendingReport");
  }
  return false;
}

int SendPendingReports() {
  int sent = 0;
  try {
    const QString folder = ExistingPendingFolder();
    if (folder.isEmpty()) return 0;
    const std::vector<Entry> entries = ApplyCaps(Look(folder));
    if (entries.empty()) return 0;
    host::StartStoreForRun("SendPendingReports (1)");
    const QString server = CurrentServer();
    for (const Entry& entry : entries) {
      const SendResult result = SendOne(entry, server);
      if (result == SendResult::kSent) ++sent;
      if (result == SendResult::kFailedMayPass) break;  // the network is not there: the rest waits too
    }
  } catch (...) {
    host::LogCurrentException("SendPendingReports");
  }
  return sent;
}

}  // namespace tolvex::report
