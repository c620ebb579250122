// The steps after the dump in a process of their own. The silent program starts it as a
// crash report begins: it loads the sending module while this process takes the dump and
// ends the crashed process, so the steps are ready when the dump is written instead of
// loading only then. The two processes share no memory, so the loading neither waits
// for nor slows the dump, as a thread of this process would.
//
// The process runs a request only when asked and answers it before the next: the trace
// lines and the steps' order are those of a run in one process. It ends when this side
// closes the connection, and is killed when this process dies. When it cannot load the module,
// crashes or is killed, a request gives no answer, and the caller runs the steps itself.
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
