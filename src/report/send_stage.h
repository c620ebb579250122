// The steps that run once the crashed process has ended: extra data, archive, settings
// store, upload, keeping a report for later and sending the kept ones. They are the only
// users of libcurl, libzip and OpenSSL, so the silent program loads them from the module
// "tolvex_send.so" beside it, in a process of its own while it takes the dump, and
// nothing of those libraries is mapped into the process that stops and reads the crashed
// one.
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

class ISendStage {
 public:
  // Runs the steps after the dump, in order, each after its trace line, and gives the
  // pass's result (pipeline.h). May raise.
  virtual int32_t RunSendSteps(TReportData& report, ISendReportWorker* worker, const TRunFiles& files) const = 0;
  // Sends what earlier runs kept (pending_reports.h).
  virtual void SendPendingReports() const = 0;

 protected:
  ~ISendStage() = default;
};

// The stage of this program: linked in, or loaded from the module on first use. Raises
// Error when the module cannot be loaded.
const ISendStage& SendStage();
// Where the steps are loaded from the module: starts loading them in a process of their
// own (send_process.h), which the stage then asks to run them. Nothing where they are
// linked in.
void StartSendStage();

// The steps themselves, as linked into a program or the module.
const ISendStage& LinkedSendStage();

}  // namespace tolvex::report
