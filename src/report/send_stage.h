// The steps that run once the crashed process has ended: extra data, archive, settings
// store, upload, keeping a report for later and sending the kept ones. They are the only
// users of libcurl, libzip and OpenSSL, so the programs load them from the modules beside
// them once the crashed process has ended (the silent program in processes of its own,
// see send_process.h), and nothing of those libraries is mapped while the crashed
// process waits for its end.
#pragma once

#include "report/report_data.h"
#include "report/send_worker.h"

#include <cstdint>
#include <string>

namespace tolvex::report {

// The run's working files: the dump is written, the extra data and the archive are made
// in the run's own folder (see working_folder.h).
struct TRunFiles {
  std::string run_folder;
  std::string dump_path;
  std::string extra_path;
};

// The first steps after the dump: the extra data and the archive. They need libzip only,
// so the silent program can have them ready sooner than the upload.
class IPackStage {
 public:
  // Writes the extra data and packs it with the dump, each after its trace line; gives
  // the run's archive, in the run's folder under the name the server sees. Raises when
  // either cannot be made.
  virtual std::string PackReport(const TReportData& report, const TRunFiles& files) const = 0;

 protected:
  ~IPackStage() = default;
};

class ISendStage {
 public:
  // Runs the steps after the dump, in order, each after its trace line, and gives the
  // pass's result (pipeline.h): PackReport, then SendPackedReport. May raise.
  virtual int32_t RunSendSteps(TReportData& report, ISendReportWorker* worker, const TRunFiles& files) const = 0;
  // The steps after the archive: the settings store, the upload, keeping the report for
  // later; the run's archive is copied to report.FileName when they end. May raise.
  virtual int32_t SendPackedReport(TReportData& report, ISendReportWorker* worker,
                                   const std::string& run_archive) const = 0;
  // Sends what earlier runs kept (pending_reports.h).
  virtual void SendPendingReports() const = 0;

 protected:
  ~ISendStage() = default;
};

// The stage of this program: linked in, or loaded from the module on first use. Raises
// Error when the module cannot be loaded.
const ISendStage& SendStage();
// Where the steps are loaded from the modules: starts loading them in processes of their
// own (send_process.h), which the stage then asks to run them. Nothing where they are
// linked in. Only for a program without threads of its own: it forks.
void StartSendStage();

// The steps themselves, as linked into a program or the modules.
const IPackStage& LinkedPackStage();
const ISendStage& LinkedSendStage();

}  // namespace tolvex::report
