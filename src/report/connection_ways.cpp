#include "report/connection_ways.h"

#include "host/log.h"
#include "host/settings_store.h"
#include "report/proxy_setting.h"
#include "report/should_continue.h"
#include "report/upload.h"

namespace tolvex::report {

bool SendUsingAllConnectionWays(const TReportData& report, ISendReportWorker* worker) {
  bool sent = false;
  try {
    if (ShouldContinue(worker)) {
      const TProxy proxy = DecodeProxySetting(host::ReadSettings(QStringLiteral("SystemConnection")));
      if (proxy.UseProxy) {
        host::LogTrace(QStringLiteral("SendUsingAllConnectionWays: Trying system proxy"));
        sent = SendReport(report, worker, &proxy);
      }
    }
    if (ShouldContinue(worker) && !sent) {
      const TProxy proxy = DecodeProxySetting(host::ReadSettings(QStringLiteral("Connection")));
      if (proxy.UseProxy) {
        host::LogTrace(QStringLiteral("SendUsingAllConnectionWays: Trying user proxy"));
        sent = SendReport(report, worker, &proxy);
      }
    }
  } catch (...) {
    host::LogCurrentException(QStringLiteral("SendUsingAllConnectionWays(1)"));
  }
  try {
    if (ShouldContinue(worker) && !sent) {
      host::LogTrace(QStringLiteral("SendUsingAllConnectionWays: Trying direct connection"));
      sent = SendReport(report, worker, nullptr);
    }
  } catch (...) {
    host::LogCurrentException(QStringLiteral("SendUsingAllConnectionWays(2)"));
  }
  return sent;
}

}  // namespace tolvex::report
