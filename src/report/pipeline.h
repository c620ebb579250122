// The report pipeline: one pass turns a crash report into an uploaded archive.
#pragma once

#include "report/report_data.h"
#include "report/send_worker.h"

#include <cstdint>

namespace tolvex::report {

// Result codes of a pass; 2 to 7 are the dump step's DumpResult, unchanged.
enum ReportResult : int32_t {
  kReportSent = 0,
  kReportErrorRaised = 1,
  // 8 and 9 keep their numbers and message texts, but a pass never ends with them: the
  // extra-data and archive steps raise on failure, which gives kReportErrorRaised.
  kReportExtraDataFailed = 8,
  kReportCompressionFailed = 9,
  kReportLimitReached = 10,
  kReportUploadFailed = 11,
  kReportCancelled = 100,
};

// Where the pass writes an exception that ended it to the trace.
inline constexpr char kPassPlace[] = "PrepareAndSendReport";

// Runs limit check, dump, extra data, archive, settings store and upload in this order,
// writing a trace line before each step. "Dump.dmp" and "ExtraData.xml" in the run's own
// folder (see working_folder.h) are deleted with that folder whatever happens; the archive at the report's FileName
// stays. The worker (or none in the silent action) gets the progress text and is asked about a cancel after the dump
// and after the archive. Never raises.
int32_t PrepareAndSendReport(TReportData& report, ISendReportWorker* worker);

}  // namespace tolvex::report
