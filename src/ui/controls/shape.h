// TShape: a plain rectangle with a one-pixel outline in its pen colour, filled with its
// brush colour (the frame drawn around a memo, for example).
#pragma once

#include "ui/controls/owner_draw_control.h"

namespace tolvex::controls {

class TShape : public TOwnerDrawControl {
  Q_OBJECT
  Q_PROPERTY(int PenColor READ PenColor WRITE SetPenColor)

 public:
  explicit TShape(QWidget* parent = nullptr);

  style::TColor PenColor() const { return pen_color_.Stored(); }
  void SetPenColor(style::TColor color);
  // The fill is Color(); a clear brush leaves the inside unpainted.
  void SetBrushClear(bool clear);
  QAccessible::Role AccessibleRole() const override { return QAccessible::Graphic; }

 protected:
  void PaintBuffer(QImage* buffer) override;

 private:
  style::TStoredColor pen_color_;
  bool brush_clear_ = false;
};

}  // namespace tolvex::controls
