// Tolvex: the crash-report sender started by a product's exception catcher. This program
// runs the silent action without any application object (none of its steps needs one,
// and making it costs the crashed process's wait); the dialog action runs in
// TolvexDialog, which this program becomes before it does anything else.
#include "app/command_line.h"
#include "app/dialog_program.h"
#include "app/run_from_command_line.h"
#include "host/log.h"
#include "platform/errno_text.h"
#include "platform/terminal_session.h"

namespace {

int g_dialog_exec_error = 0;

// The dialog program could not be started: as without a display, the user never agreed
// to a report, so nothing is sent (the crashed process is ended all the same).
void DialogProgramNotStarted(tolvex::report::TReportData& /*report*/) {
  tolvex::host::LogTraceFmt("ShowReportDialog: the dialog program cannot be started (%s: %s); no report is sent",
                            {tolvex::app::DialogProgramPath(), tolvex::platform::ErrnoText(g_dialog_exec_error)});
}

}  // namespace

// This program installs no crash catcher of its own, so a crash of Tolvex never starts
// another Tolvex.
int main(int argc, char** argv) {
  // The action first: the dialog's program replaces this one before anything is loaded
  // or logged, so the window system is never mapped into the silent program.
  tolvex::app::SetCommandLineArguments(argc, argv);
  if (tolvex::app::DialogActionRequested()) g_dialog_exec_error = tolvex::app::ExecDialogProgram(argv);

  // Out of reach of the launcher's terminal first: its hang-up (the crashed product led
  // the terminal's session) must not end the report half-way.
  tolvex::platform::DetachFromTerminalSession();
  // Then the logging switch, so every later step can write its trace lines.
  tolvex::host::InitializeLogging();

  try {
    tolvex::app::RunFromCommandLine(&DialogProgramNotStarted);
  } catch (...) {
    tolvex::host::LogCurrentException("RunFromCommandLine");
  }
  return 0;
}
