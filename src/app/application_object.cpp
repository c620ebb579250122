#include "app/application_object.h"

#include <QCoreApplication>

#include <memory>

namespace tolvex::app {

namespace {

std::unique_ptr<QCoreApplication> g_application;
int g_fallback_argc = 1;
char g_fallback_name[] = "Tolvex";
char* g_fallback_argv[] = {g_fallback_name, nullptr};
int* g_argc = &g_fallback_argc;
char** g_argv = g_fallback_argv;

}  // namespace

void RememberApplicationArguments(int& argc, char** argv) {
  // Qt keeps a reference to argc, so the caller's variable must outlive the application object.
  g_argc = &argc;
  g_argv = argv;
}

int& ApplicationArgc() { return *g_argc; }
char** ApplicationArgv() { return g_argv; }

void AdoptApplicationObject(QCoreApplication* application) { g_application.reset(application); }

QCoreApplication* ApplicationObject() { return g_application.get(); }

void DestroyApplication() { g_application.reset(); }

}  // namespace tolvex::app
