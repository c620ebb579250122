// The steps after the dump (send_stage.h), linked into the dialog program and the tests,
// and built into the silent program's module.
#include "host/log.h"
#include "host/settings_store.h"
#include "report/connection_ways.h"
#include "report/kept_trace_lines.h"
#include "report/pending_reports.h"
#include "report/pipeline.h"
#include "report/send_stage.h"
#include "report/should_continue.h"
#include "report/upload.h"
#include "report/working_folder.h"

#include <sys/stat.h>

#include <chrono>

namespace tolvex::report {

namespace {

using host::LogTrace;

// Puts the copy of the run's archive at FileName when the steps end, whatever their
// outcome; a copy that cannot be put there is logged and skipped.
class PublishCopyAtEnd {
 public:
  PublishCopyAtEnd(const std::string& run_archive, const std::string& archive_path)
      : run_archive_(run_archive), archive_path_(archive_path) {}
  ~PublishCopyAtEnd() {
    try {
      PublishArchive(run_archive_, archive_path_);
    } catch (...) {
      host::LogCurrentException("PublishArchive");
    }
  }
  PublishCopyAtEnd(const PublishCopyAtEnd&) = delete;
  PublishCopyAtEnd& operator=(const PublishCopyAtEnd&) = delete;

 private:
  std::string run_archive_;
  std::string archive_path_;
};

class LinkedStage final : public ISendStage {
 public:
  int32_t RunSendSteps(TReportData& report, ISendReportWorker* worker, const TRunFiles& files) const override {
    return SendPackedReport(report, worker, LinkedPackStage().PackReport(report, files));
  }
  int32_t SendPackedReport(TReportData& report, ISendReportWorker* worker,
                           const std::string& run_archive) const override;
  void SendPendingReports() const override { report::SendPendingReports(); }
};

int32_t LinkedStage::SendPackedReport(TReportData& report, ISendReportWorker* worker,
                                      const std::string& run_archive) const {
  TReportData sent = report;
  sent.FileName = run_archive;
  const PublishCopyAtEnd publish(sent.FileName, report.FileName);

  if (!ShouldContinue(worker)) return kReportCancelled;

  LogTrace(kTraceInitializingSettingsStore);
  host::StartStoreForRun("PrepareAndSendReport (1)");
  // Nobody watches a silent upload: a server or proxy that answers a byte now and then
  // must not keep it, and the crashed process's memory in the run folder, for ever.
  TUploadDeadline deadline;
  if (!worker) {
    struct stat st {};
    const int64_t archive_bytes = ::stat(sent.FileName.c_str(), &st) == 0 ? st.st_size : 0;
    deadline = std::chrono::steady_clock::now() + UploadTimeBound(archive_bytes);
  }
  const TUploadForm form = UploadFormOf(sent);
  const TSendOutcome outcome = SendOverAllConnectionWays(form, worker, deadline);
  if (outcome == TSendOutcome::kSent) {
    LogTrace(kTraceSentSuccessfully);
    return kReportSent;
  }
  LogTrace("Failed to send report");
  // A failure that may pass (no connection, a busy server, out of time) keeps the
  // archive to be sent later; a refusal or a cancel keeps nothing.
  if (MayPassLater(outcome)) report.KeptForLater = KeepPendingReport(form);
  return kReportUploadFailed;
}

}  // namespace

const ISendStage& LinkedSendStage() {
  static const LinkedStage stage;
  return stage;
}

}  // namespace tolvex::report
