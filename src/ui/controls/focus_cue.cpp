/*
 * Recolours a frame shape as a box gains and loses the focus: an event filter owned by the box
 * watches its focus events and sets the frame's pen.
 */
#include "ui/controls/focus_cue.h"

#include "ui/controls/shape.h"
#include "ui/controls/style/theme.h"

#include <QEvent>
#include <QPointer>

namespace tolvex::controls {
namespace {

class TFrameFocusCue : public QObject {
 public:
  TFrameFocusCue(QWidget* box, TShape* frame) : QObject(box), frame_(frame), normal_(frame->PenColor()) {
    box->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    // The pointer turns null once the frame is destroyed, so focus events that reach a box
    // outliving its frame are ignored.
    if (frame_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
      frame_->SetPenColor(event->type() == QEvent::FocusIn ? FocusAccentColor() : normal_);
    return false;
  }

 private:
  QPointer<TShape> frame_;
  style::TColor normal_;
};

}  // namespace

style::TColor FocusAccentColor() {
  return style::GetPresetColor(style::kPresetRoleBorder, style::TButtonColorPreset::bcpGeneral,
                               style::kButtonStatePressed);
}

void ShowFocusOnFrame(QWidget* box, TShape* frame) {
  if (box == nullptr || frame == nullptr) return;
  new TFrameFocusCue(box, frame);
}

}  // namespace tolvex::controls
