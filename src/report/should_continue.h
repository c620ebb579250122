// The cancel test before each long step.
#pragma once

#include "report/send_worker.h"

namespace tolvex::report {

// True without a worker, else while the worker is not cancelled.
inline bool ShouldContinue(const ISendReportWorker* worker) { return !worker || !worker->GetCancelled(); }

}  // namespace tolvex::report
