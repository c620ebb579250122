// The program's entry routine: the command line into a report, the parent check, and
// the action.
#pragma once

#include "report/report_data.h"

#include <cstdint>

namespace tolvex::app {

// The dialog action of the program that runs it (see ShowReportDialog).
using TDialogAction = void (*)(report::TReportData& report);

// Reads the parameters, checks that the crashed process is this program's parent and
// runs the requested action (the dialog one through `show_dialog`); ends the crashed
// process after it, and then writes the log's deferred hash lines. Started by anything
// but the crashed process, it returns without logging, writing or terminating anything.
void RunFromCommandLine(TDialogAction show_dialog);

// The parent of process pid; 0 when the process is not found.
uint32_t GetParentProcessId(uint32_t pid);

// TolvexDialog's dialog action: makes the widget application and runs the report dialog
// modally for this report. Without a display to open it writes one trace line and sends nothing (the
// user never agreed to a report); the caller ends the crashed process either way.
void ShowReportDialog(report::TReportData& report);

}  // namespace tolvex::app
