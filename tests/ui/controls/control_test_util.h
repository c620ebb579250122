// Small helpers of the control tests: state changes through real Qt events and pixel
// questions about a rendered face.
#pragma once

#include "ui/controls/fonts.h"
#include "ui/controls/style/windows_color.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QWidget>

namespace tolvex::controls::test {

inline void SendEnter(QWidget* widget) {
  QEnterEvent enter(QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), widget->mapToGlobal(QPointF(2, 2)));
  QApplication::sendEvent(widget, &enter);
}

inline void SendLeave(QWidget* widget) {
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(widget, &leave);
}

inline QRgb Rgb(style::TColor color) { return style::FromWindowsColor(color).rgb() | 0xFF000000u; }

inline QRgb Opaque(QRgb pixel) { return pixel | 0xFF000000u; }

// Whether some pixel inside `area` has exactly the colour (text stems of the hinted
// design fonts are solid).
inline bool HasPixel(const QImage& image, const QRect& area, QRgb colour) {
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      if (Opaque(image.pixel(x, y)) == Opaque(colour)) return true;
    }
  }
  return false;
}

inline QFont Tahoma(int pixels, bool bold = false) { return FontFromHeight(QStringLiteral("Tahoma"), -pixels, bold); }

}  // namespace tolvex::controls::test
