/*
 * Sends one form over up to three connections and folds their outcomes into one. Each attempt
 * feeds Outcomes, which tells whether to go on and, at the end, what to report. The worker is
 * asked before each way and once more after the last. An attempt that throws is logged and adds no
 * outcome.
 */
#include "report/connection_ways.h"

#include "host/log.h"
#include "host/settings_store.h"
#include "report/proxy_setting.h"
#include "report/should_continue.h"
#include "report/upload.h"

#include <optional>

namespace tolvex::report {

namespace {

// What the ways tried so far add up to (see SendOverAllConnectionWays).
class Outcomes {
 public:
  // A refusal or a passing failure leaves the next way open; of several passing failures the last
  // is kept.
  void Add(TSendOutcome outcome) {
    if (outcome == TSendOutcome::kSent || outcome == TSendOutcome::kCancelled || outcome == TSendOutcome::kOutOfTime)
      final_ = outcome;
    else if (outcome == TSendOutcome::kRefused)
      refused_ = true;
    else if (MayPassLater(outcome))
      passing_ = outcome;
  }
  // Whether no further way is to be tried.
  bool Over() const { return final_.has_value(); }
  // A refusal outranks passing failures in any order: kNoConnection, kRefused, kServerBusy gives
  // kRefused.
  TSendOutcome Result() const {
    if (final_) return *final_;
    if (refused_) return TSendOutcome::kRefused;
    return passing_.value_or(TSendOutcome::kFailed);
  }

 private:
  std::optional<TSendOutcome> final_;
  std::optional<TSendOutcome> passing_;
  bool refused_ = false;
};

}  // namespace

TSendOutcome SendOverAllConnectionWays(const TUploadForm& form, ISendReportWorker* worker,
                                       const TUploadDeadline& deadline) {
  Outcomes outcomes;
  try {
    if (ShouldContinue(worker)) {
      const TProxy proxy = DecodeProxySetting(host::ReadSettings("SystemConnection"));
      if (proxy.UseProxy) {
        host::LogTrace("SendUsingAllConnectionWays: Trying system proxy");
        outcomes.Add(SendFormBefore(form, worker, &proxy, deadline));
      }
    }
    if (ShouldContinue(worker) && !outcomes.Over()) {
      const TProxy proxy = DecodeProxySetting(host::ReadSettings("Connection"));
      if (proxy.UseProxy) {
        host::LogTrace("SendUsingAllConnectionWays: Trying user proxy");
        outcomes.Add(SendFormBefore(form, worker, &proxy, deadline));
      }
    }
  } catch (...) {
    host::LogCurrentException("SendUsingAllConnectionWays(1)");
  }
  // A separate try block, so that an exception from the proxy settings or a proxy upload still
  // leaves the direct connection to be tried.
  try {
    if (ShouldContinue(worker) && !outcomes.Over()) {
      host::LogTrace("SendUsingAllConnectionWays: Trying direct connection");
      outcomes.Add(SendFormBefore(form, worker, nullptr, deadline));
    }
  } catch (...) {
    host::LogCurrentException("SendUsingAllConnectionWays(2)");
  }
  // Cancelling hides every outcome but a delivery: a form already sent stays kSent.
  if (!ShouldContinue(worker) && outcomes.Result() != TSendOutcome::kSent) return TSendOutcome::kCancelled;
  if (outcomes.Result() == TSendOutcome::kOutOfTime)
    host::LogTrace("SendUsingAllConnectionWays: The upload ran out of its time and is abandoned");
  return outcomes.Result();
}

bool SendUsingAllConnectionWays(const TReportData& report, ISendReportWorker* worker) {
  try {
    // No deadline applies here, and every outcome but kSent comes back as false.
    return SendOverAllConnectionWays(UploadFormOf(report), worker, std::nullopt) == TSendOutcome::kSent;
  } catch (...) {
    host::LogCurrentException("SendUsingAllConnectionWays(1)");
  }
  return false;
}

}  // namespace tolvex::report
