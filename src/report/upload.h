// One attempt to deliver a report: an HTTPS multipart/form-data POST of the report
// archive and six descriptive fields to the report-collection server, directly or
// through the proxy given.
#pragma once

#include "platform/local_time.h"
#include "report/proxy_setting.h"
#include "report/report_data.h"
#include "report/send_worker.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvex::report {

// The HTTP client's proxy parameters.
struct THttpProxyParams {
  std::string ProxyServer;
  uint16_t ProxyPort = 0;
  std::string ProxyUsername;
  std::string ProxyPassword;
  // Basic credentials go with the first request, without waiting for a challenge.
  bool BasicAuthentication = false;
};

// How one attempt, or all connection ways together, ended.
enum class TSendOutcome {
  kSent,          // a status from 200 to 299
  kNoConnection,  // refused, unreachable, name not resolved, TLS failed, timed out
  kServerBusy,    // the server answered 408, 429 or 5xx
  kOutOfTime,     // the whole upload's time bound ran out
  kRefused,       // the server answered with any other status
  kCancelled,     // the worker's cancel request broke the connection
  kFailed,        // anything else: a missing setting, an unreadable archive
};

// Whether a report that ended so may be delivered by a later attempt.
bool MayPassLater(TSendOutcome outcome);

// The point in time by which the whole upload of one report must be over; none for an
// upload the user watches and can cancel.
using TUploadDeadline = std::optional<std::chrono::steady_clock::time_point>;

// How long the whole upload of an archive of that size may take: five times the
// connect and silence limit (five minutes) plus one such limit for each 3.75 MiB (so a
// slow line still gets a 16 MiB archive out at 64 KiB a second).
std::chrono::seconds UploadTimeBound(int64_t archive_bytes);

// What one upload sends: the archive on disk, the file name the server sees, and the six
// text parts as they go out (UTF-8, before the one-byte-per-character encoding).
struct TUploadForm {
  std::string Archive;
  std::string ArchiveName;
  std::string IssueDescription;
  std::string UserEmail;
  std::string ExceptionCode;
  std::string BinaryName;
  std::string BinaryVersion;
  std::string DateTime;
};

// The form of a report now: the archive at FileName under its own name, the executable's
// file version, and the local time as "DateTime".
TUploadForm UploadFormOf(const TReportData& report);

// One attempt with the form given, ended by the deadline when one is given. Never
// raises: every failure is written to the log at the place "SendReport". While a worker
// is given, the transfer's work events reach it (report/work_events.h), and its cancel
// request breaks the connection.
TSendOutcome SendFormBefore(const TUploadForm& form, ISendReportWorker* worker, const TProxy* proxy,
                            const TUploadDeadline& deadline);

// True when the post of the report's form (UploadFormOf) completed with a status from 200
// to 299; no deadline.
bool SendReport(const TReportData& report, ISendReportWorker* worker, const TProxy* proxy);

// Copies an HTTP proxy setting into the client's proxy parameters.
void ApplyHttpProxy(THttpProxyParams& params, const TProxy& proxy);

// "2.5".
std::string GetApiVersion();

// A text form field's bytes: one byte per character, "?" for characters beyond code 255
// and for control characters below code 32 other than tab, line feed and carriage return.
// The text is UTF-8; each byte that begins no complete sequence is one "?" too.
std::string FormFieldBytes(std::string_view text);

// "DateTime" is the local wall-clock time counted as if it were UTC.
using platform::LocalWallClockAsUtcSeconds;

// The registry setting (under the Tolvex key) that only tests set: a number of seconds
// from 1 to 59 that replaces both 60-second time-outs, and scales the whole upload's time
// bound (UploadTimeBound) by the same factor. Other values are ignored.
inline constexpr char kTestOnlyTimeoutSetting[] = "TestOnlyTimeoutSeconds";

}  // namespace tolvex::report
