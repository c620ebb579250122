#include "report/pipeline.h"

#include "host/log.h"
#include "platform/paths.h"
#include "platform/private_files.h"
#include "report/daily_limit.h"
#include "report/make_dump.h"
#include "report/progress_text.h"
#include "report/send_stage.h"
#include "report/should_continue.h"
#include "report/working_folder.h"

#include <exception>
#include <functional>
#include <string>

namespace tolvex::report {

namespace {

using host::LogTrace;

// Deletes the dump and then the extra-data file when the steps end in any way.
class WorkingFilesCleanup {
 public:
  WorkingFilesCleanup(const std::string& dump_path, const std::string& extra_path)
      : dump_(dump_path), extra_(extra_path) {}
  ~WorkingFilesCleanup() {
    try {
      platform::RemoveFileIfExists(dump_);
      platform::RemoveFileIfExists(extra_);
    } catch (...) {
      // A clean-up never turns a finished pass into a failure.
    }
  }
  WorkingFilesCleanup(const WorkingFilesCleanup&) = delete;
  WorkingFilesCleanup& operator=(const WorkingFilesCleanup&) = delete;

 private:
  std::string dump_;
  std::string extra_;
};

// Clears what runs that died left in the working folder when the steps end, however they
// end, so that the crashed process never waits for it. This run's own folder and its
// archive's folder (whose crashed process it has ended itself) are locked until then.
class LeftoversCleanup {
 public:
  explicit LeftoversCleanup(const std::string& working_folder) : working_(working_folder) {}
  ~LeftoversCleanup() { RemoveLeftoversOfDeadRuns(working_); }
  LeftoversCleanup(const LeftoversCleanup&) = delete;
  LeftoversCleanup& operator=(const LeftoversCleanup&) = delete;

 private:
  std::string working_;
};

int32_t RunSteps(TReportData& report, ISendReportWorker* worker) {
  LogTrace("Preparing folder");
  // The folder is private to the user (0700) and refused when it is a symbolic link or
  // belongs to someone else: the dump holds the crashed process's memory.
  const std::string working = ReportWorkingFolder();
  platform::EnsurePrivateFolder(working);
  // Each run works in a folder of its own, so crashes reported at the same time never
  // share a working file; the archive's folder stays locked until the run ends.
  const ArchiveFolderLock archive_lock(report.FileName);
  const RunFolder run(working);
  // What runs that died (killed, machine stopped) left there goes when the steps end.
  const LeftoversCleanup leftovers(working);
  const std::string dump_path = run.Path() + "Dump.dmp";
  const std::string extra_path = run.Path() + "ExtraData.xml";

  WorkingFilesCleanup cleanup(dump_path, extra_path);

  LogTrace("Checking reports limit");
  if (IsDumpLimitReached(report)) return kReportLimitReached;

  if (worker) ShowProgressText(*worker, kMsgPreparing);

  LogTrace("Getting dump");
  // A silent pass starts its sending processes as soon as the crashed process has ended:
  // they load the steps after the dump while the dump's file is written, and started any
  // sooner they would only slow the dump, for which the crashed process waits.
  const DumpResult dump_result = MakeDump(dump_path, report, worker ? std::function<void()>() : &StartSendStage);
  if (dump_result != DumpResult::kWritten) return static_cast<int32_t>(dump_result);

  if (!ShouldContinue(worker)) return kReportCancelled;

  // The crashed process has ended: what follows may load what only it uses.
  return SendStage().RunSendSteps(report, worker, TRunFiles{run.Path(), dump_path, extra_path});
}

}  // namespace

int32_t PrepareAndSendReport(TReportData& report, ISendReportWorker* worker) {
  // Every step assigns the result only once it has finished, so an error keeps 1.
  int32_t result = kReportErrorRaised;
  try {
    result = RunSteps(report, worker);
  } catch (...) {
    host::LogCurrentException(kPassPlace);
  }
  // The booking went to the disk's cache before the dump; it is flushed now that the
  // crashed process has ended and the report is on its way.
  SyncLimitBooking();
  host::LogTraceFmt("PrepareAndSendReport: Result = %d", {result});
  return result;
}

}  // namespace tolvex::report
