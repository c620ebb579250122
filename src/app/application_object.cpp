#include "app/application_object.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

namespace tolvex::app {

namespace {

std::unique_ptr<QCoreApplication> g_application;
int* g_argc = nullptr;
char** g_argv = nullptr;

}  // namespace

void CreateCoreApplication(int& argc, char** argv) {
  g_argc = &argc;
  g_argv = argv;
  g_application = std::make_unique<QCoreApplication>(argc, argv);
}

void SwitchToWidgetApplication(const char* platform) {
  if (g_application && qobject_cast<QApplication*>(g_application.get()) != nullptr) return;
  g_application.reset();
  // The platform is named for Qt's start only: programs started later (a browser for a
  // link) get the environment the user gave.
  const QByteArray user_platform = qgetenv("QT_QPA_PLATFORM");
  const bool had_platform = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
  if (platform != nullptr && platform[0] != '\0') qputenv("QT_QPA_PLATFORM", platform);
  static int fallback_argc = 1;
  static char fallback_name[] = "Tolvex";
  static char* fallback_argv[] = {fallback_name, nullptr};
  if (g_argc == nullptr) {
    g_argc = &fallback_argc;
    g_argv = fallback_argv;
  }
  g_application = std::make_unique<QApplication>(*g_argc, g_argv);
  if (had_platform) {
    qputenv("QT_QPA_PLATFORM", user_platform);
  } else {
    qunsetenv("QT_QPA_PLATFORM");
  }
}

QCoreApplication* ApplicationObject() { return g_application.get(); }

void DestroyApplication() { g_application.reset(); }

}  // namespace tolvex::app
