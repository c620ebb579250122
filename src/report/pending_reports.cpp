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
#include "platform/space_trim.h"
#include "platform/text_fields.h"
#include "platform/text_format.h"
#include "platform/unique_fd.h"
#include "report/connection_ways.h"
#include "tolvex_pending_folder.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <vector>

namespace tolvex::report {

namespace {

using host::LogTrace;

constexpr char kRecordHeader[] = "[TolvexPendingReport]";
constexpr char kRecordSuffix[] = TOLVEX_PENDING_RECORD_SUFFIX;
constexpr char kArchiveSuffix[] = ".kvrep";
constexpr char kPartSuffix[] = ".part";
// The folder is listed up to this many names: never without bound.
constexpr size_t kMaxListed = 10001;
// What a run that is writing a report leaves for a moment; older than this it is a leftover.
constexpr int64_t kLeftoverSeconds = 3600;

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

void Trace(const std::string& text) { LogTrace("PendingReports: " + text); }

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
  std::string id;
  std::string record_path;
  std::string archive_path;
  TPendingRecord record;
  int64_t archive_bytes = 0;
};

bool OwnedAndClosed(const struct stat& st) {
  return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Fills a new file beside `path` through `fill` (0, or an errno) and renames it there: a
// reader sees the whole file or none.
template <class Fill>
void ReplaceWhole(const std::string& path, Fill fill) {
  const platform::UniqueFd folder(
      ::open(platform::FolderPart(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  const int code =
      folder.get() < 0 ? errno : platform::ReplaceFileIn(folder.get(), platform::FileNamePart(path), kPartSuffix, fill);
  if (code != 0) throw platform::PrivatePathError("Cannot write '" + path + "': " + platform::ErrnoText(code));
}

void WriteWhole(const std::string& path, const std::string& bytes) {
  ReplaceWhole(path, [&](int fd) { return platform::WriteAll(fd, bytes); });
}

// Copies the file at `from` to `to`, streaming, whole at once.
void CopyWhole(const std::string& from, const std::string& to) {
  const platform::UniqueFd source(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (source.get() < 0) throw platform::PrivatePathError("Cannot read '" + from + "': " + platform::ErrnoText(errno));
  ReplaceWhole(to, [&](int fd) { return platform::CopyAll(source.get(), fd); });
}

// A record's value: its UTF-8 bytes with every byte but the letters, digits and "-._~"
// written as "%" and two upper-case hexadecimal digits, so that no value can break a line.
std::string PercentEncoded(std::string_view value) {
  std::string out;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += "0123456789ABCDEF"[byte >> 4];
      out += "0123456789ABCDEF"[byte & 0xF];
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of an encoded value; a "%" that is not followed by two hexadecimal digits
// stands for itself.
std::string PercentDecoded(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    const int high = value[i] == '%' && i + 2 < value.size() ? HexDigit(value[i + 1]) : -1;
    const int low = high >= 0 ? HexDigit(value[i + 2]) : -1;
    if (low >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += value[i];
    }
  }
  return out;
}

// The pending folder's path by the shared rule, and the state folder above it (empty in
// the temporary-folder case); nothing is made.
bool PendingFolderPaths(std::string* folder, std::string* state) {
  char path[PATH_MAX];
  char state_path[PATH_MAX];
  if (tolvex_pending_folder(path, sizeof path, state_path, sizeof state_path) != 0) return false;
  *folder = path;
  *state = state_path;
  return true;
}

// Removes a report's two files (the archive first: a record without one is removed as
// unreadable by the next look) unless a run holds the record's lock.
bool RemoveUnlessClaimed(const Entry& entry) {
  const platform::UniqueFd fd(::open(entry.record_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
  platform::RemoveFileIfExists(entry.archive_path);
  platform::RemoveFileIfExists(entry.record_path);
  return true;
}

// Reads the record and checks its archive; the reason when they do not make a pending
// report of the user's, with *own telling whether the files are the user's to remove.
std::string CheckEntry(Entry& entry, bool* own) {
  *own = true;
  platform::InputFileOptions options;
  options.max_bytes = kPendingRecordMaxBytes;
  options.follow_links = false;
  const platform::InputFile file = platform::ReadInputFile(entry.record_path, options);
  if (!file.ok()) return file.Why();
  if (file.info.st_uid != ::geteuid()) {
    *own = false;
    return "the record belongs to another user";
  }
  if (!OwnedAndClosed(file.info)) return "others may write the record";
  const std::optional<TPendingRecord> record = ParsePendingRecord(file.bytes);
  if (!record) return "the record does not parse";
  entry.record = *record;
  entry.record.Form.Archive = entry.archive_path;
  struct stat st {};
  if (::lstat(entry.archive_path.c_str(), &st) != 0) return "no archive";
  if (!S_ISREG(st.st_mode)) return "the archive is not a plain file";
  if (st.st_uid != ::geteuid()) {
    *own = false;
    return "the archive belongs to another user";
  }
  if (!OwnedAndClosed(st)) return "others may write the archive";
  if (st.st_size <= 0 || st.st_size > kPendingMaxBytes) return "the archive's size is out of bounds";
  entry.archive_bytes = st.st_size;
  return {};
}

// Every pending report in the folder that passes CheckEntry, oldest first; removes (where
// the user's own) what does not, and what writers left over long ago.
std::vector<Entry> Look(const std::string& folder) {
  std::vector<Entry> entries;
  const platform::UniqueFd dir_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dir_fd.get() < 0) return entries;
  std::vector<std::string> names = platform::FolderEntryNames(dir_fd.get(), kMaxListed);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = folder + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    const bool own = st.st_uid == ::geteuid();
    if (name.ends_with(kRecordSuffix)) {
      Entry entry;
      entry.id = name.substr(0, name.size() - (sizeof kRecordSuffix - 1));
      entry.record_path = path;
      entry.archive_path = folder + entry.id + kArchiveSuffix;
      bool own_entry = true;
      const std::string why = CheckEntry(entry, &own_entry);
      if (why.empty()) {
        entries.push_back(entry);
      } else if (own_entry && own) {
        host::LogTraceFmt("PendingReports: %s is not a pending report (%s); removed", {name, why});
        RemoveUnlessClaimed(entry);
      } else {
        host::LogTraceFmt("PendingReports: %s is not a pending report (%s); skipped", {name, why});
      }
      continue;
    }
    // An archive has its record; a part file is a writer's for a moment.
    const bool archive = name.ends_with(kArchiveSuffix) &&
                         std::binary_search(names.begin(), names.end(),
                                            name.substr(0, name.size() - (sizeof kArchiveSuffix - 1)) + kRecordSuffix);
    if (archive) continue;
    const bool recent = Now() - static_cast<int64_t>(st.st_mtime) < kLeftoverSeconds;
    if ((name.ends_with(kPartSuffix) || name.ends_with(kArchiveSuffix)) && recent) continue;
    if (own && !S_ISDIR(st.st_mode)) {
      Trace(name + " is not a pending report; removed");
      platform::RemoveFileIfExists(path);
    } else {
      Trace(name + " is not a pending report; skipped");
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
  int64_t bytes = 0;
  const int64_t now = Now();
  std::reverse(entries.begin(), entries.end());
  for (const Entry& entry : entries) {
    std::string why;
    if (now - entry.record.Made > kPendingMaxAgeSeconds)
      why = "older than 14 days";
    else if (static_cast<int>(kept.size()) >= kPendingMaxReports)
      why = "more than 5 pending reports";
    else if (bytes + entry.archive_bytes > kPendingMaxBytes)
      why = "more than 50 MB of pending reports";
    if (why.empty()) {
      bytes += entry.archive_bytes;
      kept.push_back(entry);
    } else if (RemoveUnlessClaimed(entry)) {
      Trace("Pending report " + entry.id + " removed: " + why);
    }
  }
  std::reverse(kept.begin(), kept.end());
  return kept;
}

// The pending folder when it exists and is the user's; empty otherwise (nothing pending).
std::string ExistingPendingFolder() {
  std::string folder, state;
  if (!PendingFolderPaths(&folder, &state)) return {};
  struct stat st {};
  if (::lstat(folder.substr(0, folder.size() - 1).c_str(), &st) != 0) return {};
  if (!S_ISDIR(st.st_mode) || !OwnedAndClosed(st)) {
    Trace("The folder '" + folder + "' is not the user's own; skipped");
    return {};
  }
  return folder;
}

// The form's bytes are as good as the archive's: sent only to the server it was made for.
std::string CurrentServer() { return host::ReadTolvexSetting("ReportServer"); }

enum class SendResult { kSkipped, kSent, kFailedMayPass, kRemoved };

// Claims, sends and settles one report.
SendResult SendOne(const Entry& listed, const std::string& server) {
  const platform::UniqueFd fd(::open(listed.record_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return SendResult::kSkipped;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    Trace("Pending report " + listed.id + " is being sent by another run");
    return SendResult::kSkipped;
  }
  // Still the record in the folder (not one a finished run removed or replaced)?
  struct stat held {
  }, now_there{};
  if (::fstat(fd.get(), &held) != 0 || held.st_nlink == 0 || ::lstat(listed.record_path.c_str(), &now_there) != 0 ||
      held.st_ino != now_there.st_ino || held.st_dev != now_there.st_dev)
    return SendResult::kSkipped;
  platform::InputFile file;
  platform::ReadOpenedFile(fd.get(), kPendingRecordMaxBytes, &file);
  const std::optional<TPendingRecord> parsed = file.ok() ? ParsePendingRecord(file.bytes) : std::nullopt;
  if (!parsed) return SendResult::kSkipped;
  TPendingRecord record = *parsed;
  record.Form.Archive = listed.archive_path;
  // A wait longer than its tries ask for was written before the clock went back: over now.
  const int64_t wait = record.NextTry - Now();
  if (wait > 0 && wait <= PendingRetryDelay(record.Tries)) return SendResult::kSkipped;
  if (record.Server != server) {
    Trace("Pending report " + listed.id + " was made for another server; not sent");
    return SendResult::kSkipped;
  }
  Trace("Sending pending report " + listed.id + " (try " + std::to_string(record.Tries + 1) + ")");
  const TUploadDeadline deadline = std::chrono::steady_clock::now() + UploadTimeBound(listed.archive_bytes);
  const TSendOutcome outcome = SendOverAllConnectionWays(record.Form, nullptr, deadline);
  if (outcome == TSendOutcome::kSent || !MayPassLater(outcome)) {
    platform::RemoveFileIfExists(listed.archive_path);
    platform::RemoveFileIfExists(listed.record_path);
    Trace("Pending report " + listed.id + (outcome == TSendOutcome::kSent ? " sent" : " refused; removed"));
    return outcome == TSendOutcome::kSent ? SendResult::kSent : SendResult::kRemoved;
  }
  record.Tries += 1;
  record.NextTry = Now() + PendingRetryDelay(record.Tries);
  WriteWhole(listed.record_path, PendingRecordText(record));
  Trace("Pending report " + listed.id + " not sent; next try in " + std::to_string(record.NextTry - Now()) +
        " seconds");
  return SendResult::kFailedMayPass;
}

}  // namespace

std::string PendingRecordText(const TPendingRecord& record) {
  std::string text = std::string(kRecordHeader) + "\r\n";
  const auto add = [&](const char* name, std::string_view value) {
    text += std::string(name) + '=' + PercentEncoded(platform::ValidUtf8(value)) + "\r\n";
  };
  add("Server", record.Server);
  add("Made", std::to_string(record.Made));
  add("Tries", std::to_string(record.Tries));
  add("NextTry", std::to_string(record.NextTry));
  for (const FieldRef& field : kFormFields) add(field.name, record.Form.*field.field);
  return text;
}

std::optional<TPendingRecord> ParsePendingRecord(std::string_view text) {
  if (static_cast<int64_t>(text.size()) > kPendingRecordMaxBytes) return std::nullopt;
  const std::vector<std::string_view> lines = platform::SplitText(text, '\n');
  if (platform::TrimSpaces(lines[0]) != kRecordHeader) return std::nullopt;
  std::map<std::string, std::string, std::less<>> values;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) continue;
    const size_t eq = line.find('=');
    if (eq == 0 || eq == std::string_view::npos) return std::nullopt;
    std::string value = PercentDecoded(line.substr(eq + 1));
    if (platform::ValidUtf8(value) != value) return std::nullopt;  // not UTF-8
    values[std::string(line.substr(0, eq))] = std::move(value);
  }
  const auto value_of = [&](std::string_view name) {
    const auto found = values.find(name);
    return found == values.end() ? std::string() : found->second;
  };
  TPendingRecord record;
  record.Server = value_of("Server");
  if (!platform::ParseDecimal(value_of("Made"), &record.Made) ||
      !platform::ParseDecimal(value_of("Tries"), &record.Tries) ||
      !platform::ParseDecimal(value_of("NextTry"), &record.NextTry) || record.Server.empty() || record.Made <= 0 ||
      record.Tries < 1)
    return std::nullopt;
  for (const FieldRef& field : kFormFields) {
    const auto found = values.find(field.name);
    if (found == values.end()) return std::nullopt;
    record.Form.*field.field = found->second;
  }
  const std::string& archive_name = record.Form.ArchiveName;
  if (archive_name.empty() || archive_name.find('/') != std::string::npos) return std::nullopt;
  return record;
}

int64_t PendingRetryDelay(int32_t tries) {
  int64_t base = 15 * 60;
  int64_t test_value = 0;
  const bool ok = platform::ParseTrimmedDecimal(host::ReadTolvexSetting(kTestOnlyRetrySetting), &test_value);
  if (ok && test_value >= 0 && test_value < base) base = test_value;
  if (tries <= 1) return base;
  if (tries == 2) return base * 4;
  if (tries == 3) return base * 24;
  return base * 96;
}

bool KeepingUnsentReports() {
  if (const auto dword = platform::ReadRegistryDword(platform::RegHiveId::LocalMachine, host::kTolvexSettingsKey,
                                                     kKeepUnsentReportsSetting))
    return *dword != 0;
  return platform::TrimSpaces(host::ReadTolvexSetting(kKeepUnsentReportsSetting)) != "0";
}

std::string EnsurePendingFolder() {
  std::string folder, state;
  if (!PendingFolderPaths(&folder, &state)) throw Error("The user has no folder for pending reports");
  if (!state.empty()) {
    // The state folder and what is missing above it are made private to the user.
    std::string failed;
    if (const int code = platform::MakeFolderPath(state, 0700, &failed); code != 0)
      throw platform::PrivatePathError("Cannot create folder '" + failed + "': " + platform::ErrnoText(code));
    platform::EnsurePrivateFolder(platform::FolderPart(folder.substr(0, folder.size() - 1)));
  }
  platform::EnsurePrivateFolder(folder);
  return folder;
}

bool KeepPendingReport(const TUploadForm& form) {
  try {
    if (!KeepingUnsentReports()) {
      LogTrace("KeepPendingReport: keeping unsent reports is switched off");
      return false;
    }
    const std::string folder = EnsurePendingFolder();
    TPendingRecord record;
    record.Server = CurrentServer();
    record.Made = Now();
    record.Tries = 1;
    record.NextTry = record.Made + PendingRetryDelay(1);
    record.Form = form;
    // Named by the millisecond it was kept: the names sort as the reports were made.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    char id_text[64];
    std::snprintf(id_text, sizeof id_text, "%014" PRId64 "-%010" PRIx64, static_cast<int64_t>(ms),
                  platform::RandomNumber() & uint64_t{0xFFFFFFFFFF});
    const std::string id = id_text;
    const std::string archive = folder + id + kArchiveSuffix;
    CopyWhole(form.Archive, archive);
    try {
      WriteWhole(folder + id + kRecordSuffix, PendingRecordText(record));
    } catch (...) {
      platform::RemoveFileIfExists(archive);
      throw;
    }
    LogTrace("KeepPendingReport: Report kept to be sent later (" + id + ")");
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
    const std::string folder = ExistingPendingFolder();
    if (folder.empty()) return 0;
    const std::vector<Entry> entries = ApplyCaps(Look(folder));
    if (entries.empty()) return 0;
    host::StartStoreForRun("SendPendingReports (1)");
    const std::string server = CurrentServer();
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
