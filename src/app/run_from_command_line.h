// The program's entry routine: the command line into a report, the parent check, and
// the action.
#pragma once

#include "report/report_data.h"

#include <cstdint>

namespace tolvex::app {

// Reads the parameters, checks that the crashed process is this program's parent and
// runs the requested action; ends the crashed process after it. Started by anything
// but the crashed process, it returns without logging, writing or terminating anything.
void RunFromCommandLine();

// The parent of process pid; 0 when the process is not found.
uint32_t GetParentProcessId(uint32_t pid);

// The dialog action. Until the report dialog is part of the program it sends nothing
// (the user never agreed to a report) and writes a trace line saying so.
void ShowReportDialog(report::TReportData& report);

}  // namespace tolvex::app
