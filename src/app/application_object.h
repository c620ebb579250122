// The program's one application object, made once for the action the command line asks
// for: the silent program makes the core object only, so no window system is loaded; the
// dialog program makes the widget application once a display is known to answer, and
// names that display's platform to Qt on Qt's own command line, never in the environment.
#pragma once

class QCoreApplication;

namespace tolvex::app {

// Creates the core application object; `argc` and `argv` must outlive it.
void CreateCoreApplication(int& argc, char** argv);
// Makes the widget application on `platform` (an empty text keeps Qt's own choice) with
// the program name of the arguments the scope remembered; a second call keeps the object
// there is. Only the dialog program links it.
void SwitchToWidgetApplication(const char* platform);
// The object there is (null before it is made and after DestroyApplication).
QCoreApplication* ApplicationObject();
void DestroyApplication();

// The arguments the objects are made from (argv[0] names the program to Qt).
void RememberApplicationArguments(int& argc, char** argv);
int& ApplicationArgc();
char** ApplicationArgv();
// Takes ownership of the object made (used by SwitchToWidgetApplication).
void AdoptApplicationObject(QCoreApplication* application);

// What the scope makes at once: the core object (silent program), or nothing until the
// dialog makes the widget application (dialog program).
enum class TApplicationKind { kCore, kWidgetOnDemand };

// Makes the object the kind asks for and destroys whatever object there is at the end.
class TApplicationScope {
 public:
  TApplicationScope(int& argc, char** argv, TApplicationKind kind) {
    RememberApplicationArguments(argc, argv);
    if (kind == TApplicationKind::kCore) CreateCoreApplication(argc, argv);
  }
  ~TApplicationScope() { DestroyApplication(); }
  TApplicationScope(const TApplicationScope&) = delete;
  TApplicationScope& operator=(const TApplicationScope&) = delete;
};

}  // namespace tolvex::app
