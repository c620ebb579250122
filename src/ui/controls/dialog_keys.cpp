/*
 * Routes Return, Enter and Escape presses that arrive at a window to the owner-drawn controls
 * inside it. An event filter on the window calls the dispatcher, which stops at the first control
 * that accepts the key; a key nobody takes goes on to the window's normal handling.
 */
#include "ui/controls/dialog_keys.h"

#include "ui/controls/owner_draw_control.h"

namespace tolvex::controls {
namespace {

class TDialogKeyFilter : public QObject {
 public:
  explicit TDialogKeyFilter(QWidget* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("tolvexDialogKeys"));
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::KeyPress) {
      if (DispatchDialogKey(window_, *static_cast<QKeyEvent*>(event))) return true;
    }
    return false;
  }

 private:
  QWidget* window_;
};

}  // namespace

bool DispatchDialogKey(QWidget* window, const QKeyEvent& event) {
  if (window == nullptr) return false;
  const int key = event.key();
  if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return false;
  for (TOwnerDrawControl* control : window->findChildren<TOwnerDrawControl*>()) {
    // findChildren searches recursively, so controls in a separate top-level window parented below
    // this one must be skipped.
    if (control->window() != window) continue;
    if (control->DialogKey(key, event.modifiers())) return true;
  }
  return false;
}

void InstallDialogKeys(QWidget* window) {
  if (window == nullptr) return;
  // The name must match the one the filter's constructor sets; as a direct child, the filter is
  // deleted with the window.
  if (window->findChild<QObject*>(QStringLiteral("tolvexDialogKeys"), Qt::FindDirectChildrenOnly)) return;
  window->installEventFilter(new TDialogKeyFilter(window));
}

}  // namespace tolvex::controls
