#include "app/run_from_command_line.h"

#include "app/command_line.h"
#include "host/log.h"
#include "platform/proc_info.h"
#include "platform/terminate_process.h"
#include "report/pipeline.h"
#include "report/send_stage.h"
#include "tolvex_handoff.h"

#include <unistd.h>

#include <string>

namespace tolvex::app {

using report::PrepareAndSendReport;
using report::TReportData;

namespace {

uint32_t ReadUInt32Param(const std::string& name) { return static_cast<uint32_t>(ReadInt32Param(GetParamValue(name))); }

}  // namespace

uint32_t GetParentProcessId(uint32_t pid) { return platform::ParentProcessId(pid); }

void RunFromCommandLine(TDialogAction show_dialog) {
  TReportData report;
  const std::string mode = AsciiLower(GetParamValue(TOLVEX_ARG_ACTION));
  // Sending what earlier runs kept touches no process: no parent to check.
  if (mode == TOLVEX_ACTION_PENDING) {
    report::SendStage().SendPendingReports();
    host::LogDeferredApplicationHash();
    return;
  }
  report.ProcessID = ReadUInt32Param(TOLVEX_ARG_PROCESS_ID);

  // Only the crashed process itself may ask for its report. An identifier of 0 never
  // passes, also when this program's own parent cannot be read.
  if (report.ProcessID == 0 || GetParentProcessId(static_cast<uint32_t>(getpid())) != report.ProcessID) return;

  report.ThreadID = ReadUInt32Param(TOLVEX_ARG_THREAD_ID);
  report.FileName = GetParamValue(TOLVEX_ARG_FILE_NAME);
  report.ExeName = GetParamValue(TOLVEX_ARG_EXE_NAME);
  // The code arrives as unsigned decimal; a wider value keeps its low 32 bits, and an
  // unreadable one gives 0 (ReadInt64Param never raises, so no guard is needed).
  report.ExCode = static_cast<uint32_t>(ReadInt64Param(GetParamValue(TOLVEX_ARG_EXCEPTION_CODE)));
  report.ExPointers = static_cast<uintptr_t>(ReadInt64Param(GetParamValue(TOLVEX_ARG_EXCEPTION_POINTERS)));

  if (mode == TOLVEX_ACTION_SILENT)
    PrepareAndSendReport(report, nullptr);
  else if (mode == TOLVEX_ACTION_DIALOG)
    show_dialog(report);
  else
    return;
  platform::TerminateParentProcess(report.ProcessID);
  host::LogDeferredApplicationHash();
  // Then what earlier runs could not send, once the crashed process has ended.
  report::SendStage().SendPendingReports();
}

}  // namespace tolvex::app
