#include "report/pipeline.h"

#include "host/file_version.h"
#include "host/log.h"
#include "host/settings_store.h"
#include "platform/paths.h"
#include "platform/private_files.h"
#include "report/connection_ways.h"
#include "report/daily_limit.h"
#include "report/extra_data.h"
#include "report/kept_trace_lines.h"
#include "report/make_dump.h"
#include "report/pending_reports.h"
#include "report/progress_text.h"
#include "report/report_archive.h"
#include "report/should_continue.h"
#include "report/upload.h"
#include "report/working_folder.h"
#include "tolvex_handoff.h"

#include <QFileInfo>

#include <chrono>
#include <exception>

namespace tolvex::report {

namespace {

using host::LogTrace;

// Deletes the dump and then the extra-data file when the steps end in any way.
class WorkingFilesCleanup {
 public:
  WorkingFilesCleanup(const QString& dump_path, const QString& extra_path) : dump_(dump_path), extra_(extra_path) {}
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
  QString dump_;
  QString extra_;
};

// Puts the copy of the run's archive at FileName when the steps end, whatever their
// outcome; a copy that cannot be put there is logged and skipped.
class PublishCopyAtEnd {
 public:
  PublishCopyAtEnd(const QString& run_archive, const QString& archive_path)
      : run_archive_(run_archive), archive_path_(archive_path) {}
  ~PublishCopyAtEnd() {
    try {
      PublishArchive(run_archive_, archive_path_);
    } catch (...) {
      host::LogCurrentException(QStringLiteral("PublishArchive"));
    }
  }
  PublishCopyAtEnd(const PublishCopyAtEnd&) = delete;
  PublishCopyAtEnd& operator=(const PublishCopyAtEnd&) = delete;

 private:
  QString run_archive_;
  QString archive_path_;
};

void StartSettingsStore() {
  try {
    host::AllowDirectCalls();
    host::SetPortable(true);
  } catch (...) {
    host::LogCurrentException(QStringLiteral("PrepareAndSendReport (1)"));
  }
}

int32_t RunSteps(TReportData& report, ISendReportWorker* worker) {
  LogTrace(QStringLiteral("Preparing folder"));
  // The folder is private to the user (0700) and refused when it is a symbolic link or
  // belongs to someone else: the dump holds the crashed process's memory. What runs that
  // died (killed, machine stopped) left there goes first.
  const QString working = ReportWorkingFolder();
  platform::EnsurePrivateFolder(working);
  RemoveLeftoversOfDeadRuns(working);
  // Each run works in a folder of its own, so crashes reported at the same time never
  // share a working file; the archive's folder stays locked until the run ends.
  const ArchiveFolderLock archive_lock(report.FileName);
  const RunFolder run(working);
  const QString dump_path = run.Path() + QStringLiteral("Dump.dmp");
  const QString extra_path = run.Path() + QStringLiteral("ExtraData.xml");

  WorkingFilesCleanup cleanup(dump_path, extra_path);

  LogTrace(QStringLiteral("Checking reports limit"));
  if (IsDumpLimitReached(report)) return kReportLimitReached;

  if (worker) ShowProgressText(*worker, QLatin1String(kMsgPreparing));

  LogTrace(QStringLiteral("Getting dump"));
  const DumpResult dump_result = MakeDump(dump_path, report);
  if (dump_result != DumpResult::kWritten) return static_cast<int32_t>(dump_result);

  if (!ShouldContinue(worker)) return kReportCancelled;

  LogTrace(QStringLiteral("Saving extra info"));
  SaveExtraData(extra_path, report);

  LogTrace(QStringLiteral("Compressing report"));
  // The archive is made and sent from the run's own folder, under the name FileName gives
  // it (the server sees that name), and a copy is put at FileName once the upload is
  // over: runs given the same FileName never send, or break, each other's archive, and a
  // FileName whose folder has gone or changed hands costs only the copy.
  // A name that would clash with a working file (or none) gives the usual archive name.
  const QString archive_name = platform::FileNamePart(report.FileName);
  const bool usable_name = !archive_name.isEmpty() && archive_name != platform::FileNamePart(dump_path) &&
                           archive_name != platform::FileNamePart(extra_path);
  TReportData sent = report;
  sent.FileName = run.Path() + (usable_name ? archive_name : QStringLiteral(TOLVEX_ARCHIVE_FILE_NAME));
  CompressReport(sent.FileName, dump_path, extra_path);
  const PublishCopyAtEnd publish(sent.FileName, report.FileName);

  if (!ShouldContinue(worker)) return kReportCancelled;

  LogTrace(QString::fromUtf16(kTraceInitializingSettingsStore));
  StartSettingsStore();
  // Nobody watches a silent upload: a server or proxy that answers a byte now and then
  // must not keep it, and the crashed process's memory in the run folder, for ever.
  TUploadDeadline deadline;
  if (!worker) deadline = std::chrono::steady_clock::now() + UploadTimeBound(QFileInfo(sent.FileName).size());
  const TUploadForm form = UploadFormOf(sent);
  const TSendOutcome outcome = SendOverAllConnectionWays(form, worker, deadline);
  if (outcome == TSendOutcome::kSent) {
    LogTrace(QString::fromUtf16(kTraceSentSuccessfully));
    return kReportSent;
  }
  LogTrace(QStringLiteral("Failed to send report"));
  // A failure that may pass (no connection, a busy server, out of time) keeps the
  // archive to be sent later; a refusal or a cancel keeps nothing.
  if (MayPassLater(outcome)) report.KeptForLater = KeepPendingReport(form);
  return kReportUploadFailed;
}

}  // namespace

int32_t PrepareAndSendReport(TReportData& report, ISendReportWorker* worker) {
  // Every step assigns the result only once it has finished, so an error keeps 1.
  int32_t result = kReportErrorRaised;
  try {
    result = RunSteps(report, worker);
  } catch (...) {
    host::LogCurrentException(QStringLiteral("PrepareAndSendReport"));
  }
  host::LogTraceFmt(QStringLiteral("PrepareAndSendReport: Result = %d"), {result});
  return result;
}

}  // namespace tolvex::report
