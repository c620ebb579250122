// Recolouring a window's controls with the theme palette once its layout exists.
#pragma once

#include <QList>
#include <QWidget>

namespace tolvex::forms {

// Walks the form's child widgets depth-first (the form itself not included; a widget in
// `except` is skipped with everything inside it) and gives each the palette colours,
// assigning a value only where it differs (so a control already in the palette colours
// is neither changed nor repainted):
// - a combo box (class "TZqCombobox" in any namespace): its Qt properties Color := 7,
//   ColorDisabled := 8, ListColor := 7, ListSelectionColor := 9, ListSelectionTextColor
//   := 10, FontColor := 4, ListFontColor := 1 (ThemeColor indexes; missing properties
//   are skipped);
// - any other control with the Qt properties "FontColor" / "Color": ThemeColor(1) /
//   ThemeColor(5);
// - a plain Qt widget without them: the same two colours as its palette's text and
//   base/window colours.
// Returns the widgets visited, in order (for traces and tests).
QList<QWidget*> ApplyRebranding(QWidget* form, const QList<QWidget*>& except = {});

}  // namespace tolvex::forms
