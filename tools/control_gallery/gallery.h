// The gallery's sections: each control registers one row of samples, built on demand.
// Adding a control to the gallery is one file:
//
//   #include "gallery.h"
//   static const bool registered = tolvex::gallery::RegisterSection(50, "My control", [](QWidget* host) {
//     auto* w = new MyControl(host);  // set it up in one state
//     return QList<tolvex::gallery::TSample>{{"normal", w}};
//   });
//
// A sample is rendered with QWidget::grab(), so set its state (hover, pressed, focus)
// before returning it; `prepare` runs just before the grab when the state needs the
// widget laid out first.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace tolvex::gallery {

struct TSample {
  QString label;
  QWidget* widget;
  std::function<void(QWidget*)> prepare = {};
};

using TSectionMaker = std::function<QList<TSample>(QWidget* host)>;

// Sections are drawn by `order`, then by title. Always true (for static registration).
bool RegisterSection(int order, const QString& title, TSectionMaker maker);

// Sends the events that put a widget under the mouse / press the left button on it.
void Hover(QWidget* widget);
void Press(QWidget* widget);

}  // namespace tolvex::gallery
