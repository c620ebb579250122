// TolvexDialog: the dialog action of the crash-report sender. Tolvex becomes this program
// (same process) when the catcher asks for the dialog; it alone loads the window system.
#include "app/application_object.h"
#include "app/command_line.h"
#include "app/events_container.h"
#include "app/run_from_command_line.h"
#include "host/log.h"
#include "platform/terminal_session.h"

int main(int argc, char** argv) {
  // Out of reach of the launcher's terminal first: its hang-up (the crashed product led
  // the terminal's session) must not end the report half-way.
  tolvex::platform::DetachFromTerminalSession();
  // Then the logging switch, so every later step can write its trace lines.
  tolvex::host::InitializeLogging();

  try {
    // No object yet: the dialog makes the widget application once a display answers,
    // and without one nothing needs an application object at all.
    tolvex::app::TApplicationScope app(argc, argv);
    tolvex::app::SetCommandLineArguments(argc, argv);
    tolvex::app::TEventsContainerScope events;
    tolvex::app::RunFromCommandLine(&tolvex::app::ShowReportDialog);
  } catch (...) {
    tolvex::host::LogCurrentException("RunFromCommandLine");
  }
  return 0;
}
