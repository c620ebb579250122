// The dialog program's widget application: made once, on the platform the display probe
// chose, named on Qt's command line so the environment stays as the user gave it (programs
// started later, a browser for a link, see it unchanged).
#include "app/application_object.h"

#include <QApplication>
#include <QByteArray>

namespace tolvex::app {

void SwitchToWidgetApplication(const char* platform) {
  QCoreApplication* there = ApplicationObject();
  if (there != nullptr && qobject_cast<QApplication*>(there) != nullptr) return;
  // Qt keeps pointers into its arguments for the object's life: they live as long as the program.
  static QByteArray program;
  static QByteArray platform_option("-platform");
  static QByteArray platform_name;
  static char* argv[4] = {};
  static int argc = 0;
  program = ApplicationArgc() > 0 && ApplicationArgv()[0] != nullptr ? QByteArray(ApplicationArgv()[0])
                                                                     : QByteArray("TolvexDialog");
  platform_name = platform != nullptr ? QByteArray(platform) : QByteArray();
  argc = 0;
  argv[argc++] = program.data();
  if (!platform_name.isEmpty()) {
    argv[argc++] = platform_option.data();
    argv[argc++] = platform_name.data();
  }
  argv[argc] = nullptr;
  // A core object is never made before the widget one in the dialog program; one made by
  // a caller that does is replaced, as Qt allows only one.
  DestroyApplication();
  AdoptApplicationObject(new QApplication(argc, argv));
}

}  // namespace tolvex::app
