// Delivery over the connection ways in a fixed order: the product's system proxy
// setting, the user's proxy setting, then a direct connection.
#pragma once

#include "report/report_data.h"
#include "report/send_worker.h"
#include "report/upload.h"

namespace tolvex::report {

// True when one way delivered the report. A way whose setting is off, missing or
// malformed is skipped; a cancel request stops the sequence before the next way.
// Never raises.
bool SendUsingAllConnectionWays(const TReportData& report, ISendReportWorker* worker);

// The same, with the whole upload bounded by the deadline when one is given (when it has
// passed, no further way is tried and the trace says the upload was abandoned), and the
// outcome told: kSent; kCancelled; kOutOfTime; kRefused when a server that was reached
// refused the report; else kNoConnection or kServerBusy when some way failed in a way
// that may pass; else kFailed.
TSendOutcome SendOverAllConnectionWays(const TUploadForm& form, ISendReportWorker* worker,
                                       const TUploadDeadline& deadline);

}  // namespace tolvex::report
