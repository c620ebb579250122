#include "ui/controls/kv_hint.h"

#include "ui/controls/draw_text.h"

#include <QPainter>
#include <QRegion>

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

TKvHint::TKvHint(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("HintWnd"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
}

void TKvHint::SetCaption(const QString& caption) {
  caption_ = caption;
  setAccessibleName(caption);
  update();
}

void TKvHint::SetHintFont(const QFont& font, style::TColor color) {
  FFont = font;
  font_color_ = color;
  update();
}

void TKvHint::ActivateHint(const QRect& /*rect*/, const QString& text) {
  fActivating = true;
  SetCaption(text);
  setGeometry(RectHint);
  show();
  raise();
  setMask(QRegion(0, 0, RectHint.width(), RectHint.height()));
  update();
  fActivating = false;
}

QImage TKvHint::Render() const {
  QImage image(size(), QImage::Format_RGB32);
  image.fill(style::FromWindowsColor(style::SystemColor(kInfoBackground)));
  {
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, width(), height() - 2), style::FromWindowsColor(SegmentColor(Status)));
  }
  style::TRect text_rect{0, 0, width(), height() - 1};
  DrawText(&image, FFont, style::FromWindowsColor(font_color_), caption_, &text_rect, DT_CENTER | DT_EXPANDTABS);
  return image;
}

void TKvHint::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.drawImage(0, 0, Render());
}

}  // namespace tolvex::controls
