// The daily report limit: at most 20 reports a local calendar day for each pair of
// executable file name and exception code, counted in a machine-wide INI file.
#pragma once

#include "report/report_data.h"

#include <string>

namespace tolvex::report {

// Reports booked per executable file name and exception code on one local day.
inline constexpr int kDailyDumpLimit = 20;

// True when the report must be refused. A report that passes is booked at once, under a
// lock on the limit file, so simultaneous runs count every booking exactly once. Never
// raises and never blocks: any failure, and a limit file that is not a plain file of at
// most 64 KiB owned by the user or root, is logged at "IsDumpLimitReached" and the
// report is not refused.
bool IsDumpLimitReached(const TReportData& report);

// Flushes the limit file the last booking of this program wrote to the disk; nothing when
// it booked none. The pipeline calls it when its steps end, once the crashed process has
// ended. A failure is logged at "SyncLimitBooking" (the booking stays, unflushed).
void SyncLimitBooking();

// The machine-wide folder of the limit files: the all-users folder + "Norvalis/".
std::string GetLimitFolder();

}  // namespace tolvex::report
