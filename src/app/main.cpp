// Tolvex: the crash-report sender started by a product's exception catcher.
#include "app/command_line.h"
#include "app/events_container.h"
#include "app/run_from_command_line.h"
#include "host/log.h"
#include "report/make_dump.h"
#include "tolvex_catcher.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
  // The units' start-up steps: the logging switch, then the dump functions.
  tolvex::host::InitializeLogging();
  tolvex::report::ResolveDumpFunctions();

  // A crash of Tolvex itself must never start another Tolvex.
  tolvex_catcher_set_enabled(0);

  try {
    // The silent action needs no display: only the core application object is made,
    // so no window system is loaded.
    QCoreApplication app(argc, argv);
    tolvex::app::SetCommandLineArguments(argc, argv);
    tolvex::app::TEventsContainerScope events;
    tolvex::app::RunFromCommandLine();
  } catch (...) {
    tolvex::host::LogCurrentException(QStringLiteral("RunFromCommandLine"));
  }
  return 0;
}
