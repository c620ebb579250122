/*
 * Recolours a form's child widgets in two steps: it first gathers them recursively into a list,
 * then chooses by meta-object which properties or palette roles each one gets. The list is
 * complete before the first value is written, so the walk does not depend on what a property
 * setter does to the widget tree.
 */
#include "ui/forms/rebranding.h"

#include "ui/controls/style/theme.h"

#include <QVariant>

namespace tolvex::forms {
namespace {

using style::ThemeColor;

// Walks up the superclass chain, so a class derived from the named one matches too. The namespace
// is cut at the last "::": in "a::TZqCombobox" it is found at 1, and the name starts at 3.
bool IsNamed(const QObject* object, QLatin1StringView name) {
  for (const QMetaObject* meta = object->metaObject(); meta != nullptr; meta = meta->superClass()) {
    QLatin1StringView class_name(meta->className());
    const qsizetype colon = class_name.lastIndexOf(QLatin1StringView("::"));
    if ((colon < 0 ? class_name : class_name.sliced(colon + 2)) == name) return true;
  }
  return false;
}

// Sets a declared integer property only when it exists and differs.
void SetIfDiffers(QWidget* widget, const char* property, int value) {
  if (widget->metaObject()->indexOfProperty(property) < 0) return;
  if (widget->property(property).toInt() != value) widget->setProperty(property, value);
}

// Gathers all four role changes in a copy, so the widget gets at most one setPalette call.
void SetPaletteIfDiffers(QWidget* widget) {
  const QColor text = style::FromWindowsColor(ThemeColor(1));
  const QColor face = style::FromWindowsColor(ThemeColor(5));
  QPalette palette = widget->palette();
  bool changed = false;
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText}) {
    if (palette.color(role) != text) {
      palette.setColor(role, text);
      changed = true;
    }
  }
  for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window}) {
    if (palette.color(role) != face) {
      palette.setColor(role, face);
      changed = true;
    }
  }
  if (changed) widget->setPalette(palette);
}

// A child that is a window of its own is skipped together with its contents. Children that are not
// widgets, such as layouts, fail the cast.
void Collect(QWidget* parent, const QList<QWidget*>& except, QList<QWidget*>* out) {
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget == nullptr || widget->isWindow() || except.contains(widget) || out->contains(widget)) continue;
    out->append(widget);
    Collect(widget, except, out);
  }
}

}  // namespace

QList<QWidget*> ApplyRebranding(QWidget* form, const QList<QWidget*>& except) {
  QList<QWidget*> controls;
  if (form == nullptr) return controls;
  Collect(form, except, &controls);
  for (QWidget* control : controls) {
    // This test must come first: a combo box with a "Color" property would otherwise take the next
    // branch and get palette index 5 instead of 7.
    if (IsNamed(control, QLatin1StringView("TZqCombobox"))) {
      SetIfDiffers(control, "Color", ThemeColor(7));
      SetIfDiffers(control, "ColorDisabled", ThemeColor(8));
      SetIfDiffers(control, "ListColor", ThemeColor(7));
      SetIfDiffers(control, "ListSelectionColor", ThemeColor(9));
      SetIfDiffers(control, "ListSelectionTextColor", ThemeColor(10));
      SetIfDiffers(control, "FontColor", ThemeColor(4));
      SetIfDiffers(control, "ListFontColor", ThemeColor(1));
    } else if (control->metaObject()->indexOfProperty("Color") >= 0) {
      SetIfDiffers(control, "FontColor", ThemeColor(1));
      SetIfDiffers(control, "Color", ThemeColor(5));
    } else {
      SetPaletteIfDiffers(control);
    }
  }
  return controls;
}

}  // namespace tolvex::forms
