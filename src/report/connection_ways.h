// Delivery over the connection ways in a fixed order: the product's system proxy
// setting, the user's proxy setting, then a direct connection.
#pragma once

#include "report/report_data.h"
#include "report/send_worker.h"

namespace tolvex::report {

// True when one way delivered the report. A way whose setting is off, missing or
// malformed is skipped; a cancel request stops the sequence before the next way.
// Never raises.
bool SendUsingAllConnectionWays(const TReportData& report, ISendReportWorker* worker);

}  // namespace tolvex::report
