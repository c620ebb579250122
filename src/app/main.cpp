// Tolvex: the crash-report sender started by a product's exception catcher.
#include "app/application_object.h"
#include "app/command_line.h"
#include "app/events_container.h"
#include "app/run_from_command_line.h"
#include "host/log.h"
#include "platform/terminal_session.h"

// This program installs no crash catcher of its own, so a crash of Tolvex never starts
// another Tolvex.
int main(int argc, char** argv) {
  // Out of reach of the launcher's terminal first: its hang-up (the crashed product led
  // the terminal's session) must not end the report half-way.
  tolvex::platform::DetachFromTerminalSession();
  // Then the logging switch, so every later step can write its trace lines.
  tolvex::host::InitializeLogging();

  try {
    // The silent action needs no display: only the core application object is made,
    // so no window system is loaded. The dialog action swaps it for the widget one.
    tolvex::app::TApplicationScope app(argc, argv);
    tolvex::app::SetCommandLineArguments(argc, argv);
    tolvex::app::TEventsContainerScope events;
    tolvex::app::RunFromCommandLine();
  } catch (...) {
    tolvex::host::LogCurrentException(QStringLiteral("RunFromCommandLine"));
  }
  return 0;
}
