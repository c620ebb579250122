/*
 * Paints a rectangle into the buffer it is given; the setters only store a value and call
 * Invalidate.
 */
#include "ui/controls/shape.h"

#include "ui/controls/style/painting.h"

namespace tolvex::controls {

TShape::TShape(QWidget* parent) : TOwnerDrawControl(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TShape::SetPenColor(style::TColor color) {
  pen_color_ = color;
  Invalidate();
}

void TShape::SetBrushClear(bool clear) {
  brush_clear_ = clear;
  Invalidate();
}

void TShape::PaintBuffer(QImage* buffer) {
  // With a clear brush the buffer keeps its earlier content under the outline.
  if (!brush_clear_) buffer->fill(ColorValue());
  style::DrawLogicalBorder(buffer, pen_color_.Color().rgba());
}

}  // namespace tolvex::controls
