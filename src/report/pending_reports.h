// Pending reports: an archive whose upload failed in a way that may pass (no connection,
// a busy server, out of time) is kept in the user's own state folder with what it needs
// to be sent again, and sent later, once, by a later run of Tolvex after its own report
// or by the action that sends only pending reports. The folder's place is the catcher's
// and Tolvex's shared rule (catcher/tolvex_pending_folder.h); it is mode 0700, its files
// 0600. Each report is two files, "<id>.kvrep" (the same password-protected archive that
// would have been sent) and "<id>.kvpending" (its record: the form fields, the server it
// was meant for, when it was made, how often it was tried and when it may be tried
// again). A run claims a report by an exclusive lock on its record before sending it and
// checks that the record is still the one in the folder, so two runs never send one
// report twice.
#pragma once

#include "report/upload.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace tolvex::report {

// The caps: at most 5 reports and 50 MB of archives, none older than 14 days; the oldest
// goes first.
inline constexpr int kPendingMaxReports = 5;
inline constexpr int64_t kPendingMaxBytes = 50LL * 1000 * 1000;
inline constexpr int64_t kPendingMaxAgeSeconds = 14LL * 24 * 3600;
// A record is read only when it is this small.
inline constexpr int64_t kPendingRecordMaxBytes = 64 * 1024;

// The Tolvex setting that switches keeping off: dword 0 (or the string "0"). On when
// missing.
inline constexpr char kKeepUnsentReportsSetting[] = "KeepUnsentReports";
// The setting only tests use: seconds (0 to 899) that replace the first wait of 15
// minutes before a retry; the later waits scale with it.
inline constexpr char kTestOnlyRetrySetting[] = "TestOnlyRetrySeconds";

// What a record holds besides the archive.
struct TPendingRecord {
  std::string Server;   // the ReportServer setting the report was made for
  int64_t Made = 0;     // when it was kept, seconds since 1970
  int32_t Tries = 0;    // failed attempts so far (1 after the first)
  int64_t NextTry = 0;  // not sent again before this time
  TUploadForm Form;     // Form.Archive is set by the reader to the archive's path
};

// The record's text, and its reading (nothing when it does not parse).
std::string PendingRecordText(const TPendingRecord& record);
std::optional<TPendingRecord> ParsePendingRecord(std::string_view text);

// Seconds to wait after the n-th failed attempt: 15 minutes, 1 hour, 6 hours, then a day.
int64_t PendingRetryDelay(int32_t tries);

// Whether failed reports are kept (the switch above).
bool KeepingUnsentReports();

// The pending folder, ending in "/", made (mode 0700) when missing. Raises Error when the
// user has none or it is not the user's own.
std::string EnsurePendingFolder();

// Keeps the form's archive (copied) and record as a new pending report, then applies the
// caps. True when it is kept. Writes "KeepPendingReport: ..." trace lines; never raises.
bool KeepPendingReport(const TUploadForm& form);

// Sends every pending report that is due, oldest first, each bounded in time; stops at
// the first one that fails in a way that may pass (the network is not there). Removes
// what was delivered, refused, too old, over the caps, or not a readable pending report
// of the user's. Returns how many were delivered. Never raises.
int SendPendingReports();

}  // namespace tolvex::report
