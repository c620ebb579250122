// One attempt to deliver a report: an HTTPS multipart/form-data POST of the report
// archive and six descriptive fields to the report-collection server, directly or
// through the proxy given.
#pragma once

#include "platform/local_time.h"
#include "report/proxy_setting.h"
#include "report/report_data.h"
#include "report/send_worker.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tolvex::report {

// The HTTP client's proxy parameters.
struct THttpProxyParams {
  QString ProxyServer;
  uint16_t ProxyPort = 0;
  QString ProxyUsername;
  QString ProxyPassword;
  // Basic credentials go with the first request, without waiting for a challenge.
  bool BasicAuthentication = false;
};

// True when the post completed with a status from 200 to 299. Never raises: every
// failure is written to the log at the place "SendReport" and gives false. While a
// worker is given, the transfer's work events reach it (report/work_events.h), and its
// cancel request breaks the connection.
bool SendReport(const TReportData& report, ISendReportWorker* worker, const TProxy* proxy);

// Copies an HTTP proxy setting into the client's proxy parameters.
void ApplyHttpProxy(THttpProxyParams& params, const TProxy& proxy);

// "2.5".
QString GetApiVersion();

// A text form field's bytes: one byte per character, "?" for characters beyond code 255.
QByteArray FormFieldBytes(const QString& text);

// "DateTime" is the local wall-clock time counted as if it were UTC.
using platform::LocalWallClockAsUtcSeconds;

// The registry setting (under the Tolvex key) that only tests set: a number of seconds
// from 1 to 59 that replaces both 60-second time-outs. Other values are ignored.
inline constexpr char kTestOnlyTimeoutSetting[] = "TestOnlyTimeoutSeconds";

}  // namespace tolvex::report
