// Enter and Escape of a window: a key press that no focused control used reaches the
// window, and every control of the window is offered it in creation order until one
// takes it (the default button takes Enter, a cancel button Escape).
#pragma once

#include <QKeyEvent>
#include <QWidget>

namespace tolvex::controls {

// Offers the key to the owner-drawn controls inside `window`; true when one used it.
bool DispatchDialogKey(QWidget* window, const QKeyEvent& event);

// Makes `window` (a top-level widget) offer its unused Enter and Escape presses to its
// controls. Installing twice does nothing more; a null window is ignored.
void InstallDialogKeys(QWidget* window);

}  // namespace tolvex::controls
