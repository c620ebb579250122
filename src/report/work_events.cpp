/*
 * Forwards transfer sizes to the send worker, and breaks the connection at the first progress
 * event that finds the worker cancelled.
 */
#include "report/work_events.h"

namespace tolvex::report {

namespace {

// Keeps the low 32 bits, so 3000000000 comes out as -1294967296.
int32_t Low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

}  // namespace

void SendWorkBegin(ISendReportWorker& worker, IWorkConnection& /*sender*/, TWorkMode /*mode*/, int64_t work_count_max) {
  worker.SetProgressMax(Low32(work_count_max));
}

void SendWork(ISendReportWorker& worker, IWorkConnection& sender, TWorkMode /*mode*/, int64_t work_count) {
  if (worker.GetCancelled()) {
    sender.Disconnect();
    return;
  }
  worker.SetProgress(Low32(work_count));
}

}  // namespace tolvex::report
