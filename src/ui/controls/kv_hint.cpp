/*
 * Shows a coloured pop-up with a caption and without taking the focus. The status and the
 * rectangle are only stored by their setters, so they are set before ActivateHint, which takes the
 * text, moves the window to the stored rectangle and shows it; PaintBuffer then reads the status,
 * font and caption.
 */
#include "ui/controls/kv_hint.h"

#include "ui/controls/draw_text.h"

#include <QPainter>

namespace tolvex::controls {

style::TColor SegmentColor(int status) {
  switch (status) {
    case 1:
      return style::RgbToWindows(0x54B659);
    case 2:
      return style::RgbToWindows(0x87B71E);
    case 3:
      return style::RgbToWindows(0xFFC000);
    case 4:
      return style::RgbToWindows(0xFFADAD);
    default:
      return 0;
  }
}

namespace {
constexpr int kInfoBackground = 24;  // the system's tool tip background, the window's own colour
}  // namespace

TKvHint::TKvHint(QWidget* parent) : TOwnerDrawControl(parent) {
  setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
  SetColor(style::SystemColor(kInfoBackground));
  setObjectName(QStringLiteral("HintWnd"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
}

void TKvHint::SetCaption(const QString& caption) {
  caption_ = caption;
  NotifyAccessibleChange(QAccessible::NameChanged);
  update();
}

void TKvHint::SetHintFont(const QFont& font, style::TColor color) {
  font_ = font;
  SetFontColor(color);
  update();
}

void TKvHint::ActivateHint(const QRect& /*rect*/, const QString& text) {
  activating_ = true;
  SetCaption(text);
  setGeometry(rect_hint_);
  show();
  // Showing a hint that is already visible does not restack it, so it is raised separately.
  raise();
  // (A window region of the window's own full size changes nothing, so none is set.)
  update();
  activating_ = false;
}

void TKvHint::PaintBuffer(QImage* image) {
  image->fill(ColorValue());
  {
    QPainter painter(image);
    // The last two rows keep the window's own colour: at height 20 the segment colour covers rows
    // 0 to 17.
    painter.fillRect(QRect(0, 0, width(), height() - 2), style::FromWindowsColor(SegmentColor(status_)));
  }
  style::TRect text_rect{0, 0, width(), height() - 1};
  DrawText(image, font_, FontColorValue(), caption_, &text_rect, DT_CENTER | DT_EXPANDTABS);
}

}  // namespace tolvex::controls
