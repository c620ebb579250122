/*
 * Paints the caption band in two layers: a flat colour or a built texture, then the caption over
 * it. The setters store a value and ask for a repaint; PaintBuffer builds the texture when it is
 * shown, and DrawCaption measures and centres the text and leaves its rectangle for CaptionRect().
 * The texture's colours are fixed here, while Loaded takes the flat colour from the palette.
 */
#include "ui/controls/title_bar.h"

#include "ui/controls/draw_text.h"
#include "ui/controls/style/builtin_resources.h"
#include "ui/controls/style/painting.h"
#include "ui/controls/style/theme.h"

#include <QPainter>

namespace tolvex::controls {
namespace {

using style::RgbToWindows;
using style::TRect;

struct StyleRow {
  bool show_background;
  bool icon;
  int caption_left;
};
// Indexed by the style's value: tbsV8, then tbsV9. The constructor reads the icon flag and offset
// of the first row, SetBarStyle only the background flag.
constexpr StyleRow kStyleTable[] = {{true, false, 20}, {false, false, 35}};

const StyleRow& RowOf(TZqTitleBarStyle style) { return kStyleTable[static_cast<int>(style)]; }

}  // namespace

TZqTitleBar::TZqTitleBar(QWidget* parent) : TOwnerDrawControl(parent) {
  caption_left_ = RowOf(TZqTitleBarStyle::tbsV8).caption_left;
  icon_ = RowOf(TZqTitleBarStyle::tbsV8).icon;
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  resize(100, height());
  // The textured background is made by the first paint that shows it, at the bar's size
  // then: a bar is sized by its window after it is made, and many never show the texture.
}

void TZqTitleBar::SetCaption(const QString& caption) {
  caption_ = caption;
  // A bar on the plain window class names the window; a derived window keeps its own title.
  if (QWidget* parent = parentWidget(); parent != nullptr && parent->metaObject() == &QWidget::staticMetaObject) {
    parent->setWindowTitle(caption);
  }
  Invalidate();
  NotifyAccessibleChange();
}

void TZqTitleBar::SetBarStyle(TZqTitleBarStyle style) {
  if (bar_style_ == style) return;
  bar_style_ = style;
  show_background_ = RowOf(style).show_background;
  SetFontColor(style::ThemeColor(1));
  Invalidate();
}

void TZqTitleBar::SetCaptionLeft(int left) {
  if (caption_left_ == left) return;
  caption_left_ = left;
  Invalidate();
}

void TZqTitleBar::SetIcon(bool icon) {
  if (icon_ == icon) return;
  icon_ = icon;
  Invalidate();
}

void TZqTitleBar::Loaded() { SetColor(style::ThemeColor(5)); }

void TZqTitleBar::BuildBackground() {
  const int w = width();
  const int h = height();
  if (w <= 0 || h <= 0) return;
  // The width goes to the next multiple of three above w and the height to an even number: a 100 x
  // 25 bar gets a 102 x 26 pattern.
  QImage pattern((w / 3 + 1) * 3, h + h % 2, QImage::Format_ARGB32);
  pattern.fill(Qt::black);
  style::DrawDotPattern(&pattern, RgbToWindows(0x335D8B));
  QImage mask(pattern.size(), QImage::Format_ARGB32);
  mask.fill(Qt::black);
  const int mw = mask.width();
  const int mh = mask.height();
  // The mask is black in the top five rows, brightens downwards and is black again from row h - 1.
  // The last fill has to follow the gradient, whose end it covers.
  style::FillVerticalGradient(&mask, TRect{0, 0, mw, 5}, 0, 0);
  style::FillVerticalGradient(&mask, TRect{0, 5, mw, mh}, 0, RgbToWindows(0xFFFFFF));
  style::FillVerticalGradient(&mask, TRect{0, h - 1, mw, mh}, 0, 0);
  style::MakeAlphaBitmap(pattern, mask, &background_image_);

  background_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
  background_.fill(Qt::black);
  // Each fill covers part of the earlier ones, so the order matters: the first stays visible as a
  // one-pixel frame at the left, top and right, and the third lightens rows 1 and 2.
  style::FillVerticalGradient(&background_, TRect{0, 0, w, h}, RgbToWindows(0xC2D5E7), RgbToWindows(0x47719C));
  style::FillVerticalGradient(&background_, TRect{1, 1, w - 1, h}, RgbToWindows(0x345A7F), RgbToWindows(0x3F6B98));
  style::FillVerticalGradient(&background_, TRect{1, 1, w - 1, 3}, RgbToWindows(0x6490B9), RgbToWindows(0x345A7F));
  style::FillVerticalGradient(&background_, TRect{1, h - 1, w - 1, h}, RgbToWindows(0x315780), RgbToWindows(0x315780));
  if (icon_) {
    const QImage colours(style::FindBitmapResource(QStringLiteral("ZQ_TB_ICON")));
    const QImage opacity(style::FindBitmapResource(QStringLiteral("ZQ_TB_ICON_MASK")));
    // The icon keeps 8 pixels free above and below, so a band 30 high gives 14 x 14 and one of 16
    // or less has no room.
    if (!colours.isNull() && !opacity.isNull() && h > 16) {
      QImage icon;
      style::MakeAlphaBitmap(colours.convertToFormat(QImage::Format_ARGB32),
                             opacity.convertToFormat(QImage::Format_ARGB32), &icon);
      QPainter painter(&background_);
      painter.drawImage(QRect(8, 8, h - 16, h - 16), icon);
    }
  }
}

void TZqTitleBar::PaintBuffer(QImage* buffer) {
  if (show_background_) {
    // The texture is one column group wider than the bar, so it is rebuilt on every paint.
    if (background_image_.width() != width() || background_image_.height() != height()) BuildBackground();
    QPainter painter(buffer);
    painter.drawImage(0, 0, background_);
    painter.setOpacity(25.0 / 255.0);
    painter.drawImage(QRect(0, 0, width(), height()), background_image_, QRect(0, 0, width(), height()));
  } else {
    buffer->fill(ColorValue());
  }
  DrawCaption(buffer);
}

void TZqTitleBar::DrawCaption(QImage* buffer) {
  // Text in the background's colour would be invisible, so it falls back to the palette's text
  // colour.
  if (FontColor() == Color()) SetFontColor(style::ThemeColor(1));
  TRect rect{caption_left_, 0, caption_left_, 0};
  const int h = MeasureRect(font(), caption_, &rect, DT_EXPANDTABS);
  // With a bar 30 high and text 16 high, d is 6: the shadow runs from 8 to 24 and the caption, one
  // pixel higher, from 7 to 23, exactly centred.
  const int d = (height() - h - 2) / 2;
  rect.Top = d + 2;
  rect.Bottom = h + d + 2;
  if (bar_style_ == TZqTitleBarStyle::tbsV8) {
    TRect shadow = rect;
    DrawText(buffer, font(), style::FromWindowsColor(RgbToWindows(0x343E48)), caption_, &shadow, 0);
  }
  rect.Top -= 1;
  rect.Bottom -= 1;
  caption_rect_ = rect;
  DrawText(buffer, font(), FontColorValue(), caption_, &rect, 0);
}

}  // namespace tolvex::controls
