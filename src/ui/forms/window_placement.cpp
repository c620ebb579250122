#include "ui/forms/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tolvex::forms {

QPoint PlaceInside(const QRect& area, const QSize& size, QPoint centre) {
  QPoint at = centre - QPoint(size.width() / 2, size.height() / 2);
  if (!area.isValid()) return at;
  // Right and bottom edges first, so that for a window larger than the area the left and
  // top edges win.
  at.setX(std::min(at.x(), area.x() + area.width() - size.width()));
  at.setY(std::min(at.y(), area.y() + area.height() - size.height()));
  at.setX(std::max(at.x(), area.x()));
  at.setY(std::max(at.y(), area.y()));
  return at;
}

void PlaceWindow(QWidget* window, QPoint centre) {
  if (window == nullptr) return;
  const QScreen* screen = QGuiApplication::screenAt(centre);
  if (screen == nullptr) screen = window->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
  window->move(PlaceInside(area, window->frameGeometry().size(), centre));
}

}  // namespace tolvex::forms
