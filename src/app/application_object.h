// The dialog program's one application object: the widget application, made once a
// display is known to answer, with that display's platform named to Qt on Qt's own
// command line, never in the environment. The silent program makes none: nothing it runs
// needs one.
#pragma once

class QCoreApplication;

namespace tolvex::app {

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

// Remembers the arguments the widget application will be made from (none is made yet)
// and destroys whatever object there is at the end.
class TApplicationScope {
 public:
  TApplicationScope(int& argc, char** argv) { RememberApplicationArguments(argc, argv); }
  ~TApplicationScope() { DestroyApplication(); }
  TApplicationScope(const TApplicationScope&) = delete;
  TApplicationScope& operator=(const TApplicationScope&) = delete;
};

}  // namespace tolvex::app
