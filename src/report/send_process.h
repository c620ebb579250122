// The steps after the dump in a process of their own. The silent program starts two as
// soon as the dump step has ended the crashed process: while it writes the dump's file,
// one loads the archive's module and the other the upload's, so the archive is being
// made while the upload's many libraries are still loading. A process is a copy of the
// program as it is then, with nothing shared after: neither the program nor the other
// process waits for its loading.
//
// The process runs a request only when asked and answers it before the next: the trace
// lines and the steps' order are those of a run in one process (each process's lines
// carry its own thread number). It ends when this side closes the connection, and is
// killed when this process dies. When it cannot load its module, crashes or is killed, a
// request gives no answer, and the caller has the steps run elsewhere.
#pragma once

#include "report/report_data.h"
#include "report/send_stage.h"

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tolvex::report {

// What a process has loaded: one of the two, or both.
struct TLoadedStages {
  const IPackStage* pack = nullptr;
  const ISendStage* send = nullptr;
};

// The answer to PackReport.
struct TPacked {
  bool raised = false;      // a step raised; the process has written it to the trace
  std::string run_archive;  // else the archive it made
};

class SendProcess {
 public:
  using TLoader = TLoadedStages (*)();

  // Forks the process, which calls `load` at once. Null when no process can be made. A
  // request for a stage the process has not loaded gets no answer.
  static std::unique_ptr<SendProcess> Start(TLoader load);
  // Closes the connection and waits for the process to end.
  ~SendProcess();
  SendProcess(const SendProcess&) = delete;
  SendProcess& operator=(const SendProcess&) = delete;

  // The steps' result, with report.KeptForLater as the process left it; nullopt when the
  // process gave no answer. A step that raised gives kReportErrorRaised, and the process
  // has written the exception to the trace as the pass does.
  std::optional<int32_t> RunSendSteps(TReportData& report, const TRunFiles& files);
  std::optional<int32_t> SendPackedReport(TReportData& report, const std::string& run_archive);
  std::optional<TPacked> PackReport(const TReportData& report, const TRunFiles& files);
  // False when the process gave no answer.
  bool SendPendingReports();
  // True when the process ended without an answer because its module did not load:
  // nothing ran there, and the caller's own loading reports the failure.
  bool EndedUnloaded() const { return unloaded_; }
  pid_t Pid() const { return pid_; }

 private:
  SendProcess(pid_t pid, int socket) : pid_(pid), socket_(socket) {}
  std::optional<std::string> Ask(const std::string& request);
  void Reap();

  pid_t pid_;
  int socket_;
  bool ended_ = false;
  bool unloaded_ = false;
};

}  // namespace tolvex::report
