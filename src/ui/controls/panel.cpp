/*
 * Lays out child widgets along its edges and, with auto-size on, keeps its height at what the
 * visible top- and bottom-aligned ones need. Adding an aligned child, setting auto-size, Loaded
 * and layout requests all end in FitHeight, which resizes only when NeededHeight differs.
 */
#include "ui/controls/panel.h"

#include <QEvent>

namespace tolvex::controls {

TPanel::TPanel(QWidget* parent) : TOwnerDrawControl(parent), layout_(new TAlignLayout(this)) {
  setFocusPolicy(Qt::NoFocus);
}

void TPanel::AddAligned(QWidget* child, TAlign align, QMargins margins) {
  if (align == TAlign::alNone) {
    child->setParent(this);
    return;
  }
  layout_->AddWidget(child, align, margins);
  FitHeight();
}

void TPanel::SetAutoSize(bool value) {
  auto_size_ = value;
  FitHeight();
}

int TPanel::NeededHeight() const {
  const QMargins padding = layout_->contentsMargins();
  int height = padding.top() + padding.bottom();
  for (int i = 0; i < layout_->count(); ++i) {
    QWidget* child = layout_->itemAt(i)->widget();
    if (child == nullptr || child->isHidden()) continue;
    const TAlign align = layout_->AlignOf(child);
    if (align != TAlign::alTop && align != TAlign::alBottom) continue;
    const QMargins m = layout_->MarginsOf(child);
    // With padding of 4 and 4, one child 20 high with margins of 2 and 2 gives 32.
    height += m.top() + child->height() + m.bottom();
  }
  return height;
}

void TPanel::FitHeight() {
  // The flag stops a resize from re-entering through a layout request.
  if (!auto_size_ || fitting_) return;
  fitting_ = true;
  const int needed = NeededHeight();
  if (needed != height()) {
    resize(width(), needed);
    updateGeometry();
    if (QWidget* parent = parentWidget(); parent != nullptr && parent->layout() != nullptr) {
      parent->layout()->invalidate();
    }
  }
  fitting_ = false;
}

void TPanel::Loaded() {
  // Children get their final geometry before their heights are summed.
  layout_->activate();
  FitHeight();
}

void TPanel::PaintBuffer(QImage* buffer) { buffer->fill(ColorValue()); }

bool TPanel::event(QEvent* event) {
  const bool handled = TOwnerDrawControl::event(event);
  // A child that resized itself or was shown or hidden: follow with the height.
  if (event->type() == QEvent::LayoutRequest) FitHeight();
  return handled;
}

}  // namespace tolvex::controls
