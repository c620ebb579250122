// What screen readers are told beyond each control's own role and name: which label names
// which field (both ways), which windows are dialogs or alerts, which label is a status
// line that is announced when it changes, the links inside the hyperlink rich texts (each
// with a "press" action that follows it) and the progress bar's value.
#pragma once

#include <QAccessible>
#include <QWidget>

namespace tolvex::controls {

// Names `field` after `label` (the label's text, followed as it changes) and relates the
// two: the field is labelled by the label, the label is the label for the field.
void SetAccessibleLabel(QWidget* field, QWidget* label);
// The label of `field` set with SetAccessibleLabel, null when none.
QWidget* AccessibleLabelOf(const QWidget* field);

// Tells screen readers that `window` is a dialog or an alert (QAccessible::Dialog or
// QAccessible::AlertMessage); its name is its title, its description the accessible
// description set on it.
void SetAccessibleWindowRole(QWidget* window, QAccessible::Role role);

// Makes `label` a status line: its role is a status bar and a change of its text is
// announced (a name change event).
void SetAccessibleStatus(QWidget* label);

// Starts the window system's accessibility support now rather than at the first control
// that reports a change. On Linux Qt's bridge then connects to the session bus and waits
// for its answer; work handed to other threads before this call runs during that wait.
void StartAccessibilityBridge();

// Installs the accessibility factory of these parts (done once; the calls above do it).
void InstallAccessibleParts();

}  // namespace tolvex::controls
