// The program's one application object. The silent action runs with the core object only,
// so no window system is loaded; the dialog action swaps it for the widget application,
// which is made only when a display can be opened.
#pragma once

class QCoreApplication;

namespace tolvex::app {

// Creates the core application object; `argc` and `argv` must outlive it.
void CreateCoreApplication(int& argc, char** argv);
// Replaces the core object with a QApplication on `platform` (an empty text keeps Qt's
// own choice). A second call keeps the object there is.
void SwitchToWidgetApplication(const char* platform);
// The object there is (null before CreateCoreApplication and after DestroyApplication).
QCoreApplication* ApplicationObject();
void DestroyApplication();

// Creates the core object on construction and destroys whatever object there is at the end.
class TApplicationScope {
 public:
  TApplicationScope(int& argc, char** argv) { CreateCoreApplication(argc, argv); }
  ~TApplicationScope() { DestroyApplication(); }
  TApplicationScope(const TApplicationScope&) = delete;
  TApplicationScope& operator=(const TApplicationScope&) = delete;
};

}  // namespace tolvex::app
