// The pop-up label of the compact alert bar: a tool-tip-like top-level window above the
// bar, shown without taking the activation, filled with its segment's colour.
#pragma once

#include "ui/controls/owner_draw_control.h"
#include "ui/controls/style/windows_color.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

namespace tolvex::controls {

// The alert bar's segment colours by status: 1 excluded, 2 allowed, 3 unsure, 4 denied.
// Any other status gives black.
style::TColor SegmentColor(int status);

class TKvHint : public TOwnerDrawControl {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

 public:
  explicit TKvHint(QWidget* parent = nullptr);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  // The font and its colour (copied).
  void SetHintFont(const QFont& font, style::TColor color);
  QAccessible::Role AccessibleRole() const override { return QAccessible::ToolTip; }
  QString AccessibleName() const override { return caption_; }
  QFont HintFont() const { return font_; }

  // Which segment's colour to paint, 1 to 4 (0 before the first).
  int Status() const { return status_; }
  void SetStatus(int status) { status_ = status; }
  // Where to show, in screen coordinates.
  const QRect& RectHint() const { return rect_hint_; }
  void SetRectHint(const QRect& rect) { rect_hint_ = rect; }

  // Shows `text` at RectHint (the passed rectangle is replaced by it), on top of the
  // other windows and without activation.
  void ActivateHint(const QRect& rect, const QString& text);
  // Whether ActivateHint is running (it re-enters through the show).
  bool Activating() const { return activating_; }

  // Render() gives the picture the window shows.

 protected:
  void PaintBuffer(QImage* buffer) override;

 private:
  bool activating_ = false;
  int status_ = 0;
  QRect rect_hint_;
  QFont font_;
  QString caption_;
};

}  // namespace tolvex::controls
