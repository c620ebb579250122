// TZqTitleBar: the caption band of a borderless window: a plain or textured background
// and the caption at a fixed left offset. It takes no mouse input: a press on it reaches
// the window, whose hit test makes the band drag the window.
#pragma once

#include "ui/controls/owner_draw_control.h"
#include "ui/controls/style/win_rect.h"

#include <QImage>

namespace tolvex::controls {

enum class TZqTitleBarStyle { tbsV8, tbsV9 };

class TZqTitleBar : public TOwnerDrawControl {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(int CaptionLeft READ CaptionLeft WRITE SetCaptionLeft)
  Q_PROPERTY(bool Icon READ Icon WRITE SetIcon)

 public:
  explicit TZqTitleBar(QWidget* parent = nullptr);

  QString Caption() const { return caption_; }
  // Also the window title when the bar sits directly on a plain QWidget window.
  void SetCaption(const QString& caption);
  TZqTitleBarStyle BarStyle() const { return bar_style_; }
  // A different style switches the texture from the style table and sets the font colour
  // to the palette's text colour; offset and icon stay.
  void SetBarStyle(TZqTitleBarStyle style);
  int CaptionLeft() const { return caption_left_; }
  void SetCaptionLeft(int left);
  bool Icon() const { return icon_; }
  void SetIcon(bool icon);
  bool ShowBackground() const { return show_background_; }

  // Where the caption was drawn by the last paint (empty before).
  const style::TRect& CaptionRect() const { return caption_rect_; }

  // The bar's colour becomes the palette's white.
  void Loaded() override;
  QAccessible::Role AccessibleRole() const override { return QAccessible::TitleBar; }
  QString AccessibleName() const override { return caption_; }

 protected:
  void PaintBuffer(QImage* buffer) override;

 private:
  void BuildBackground();
  void DrawCaption(QImage* buffer);

  TZqTitleBarStyle bar_style_ = TZqTitleBarStyle::tbsV8;
  bool icon_ = false;
  bool show_background_ = false;
  QImage background_;
  QImage background_image_;
  int caption_left_ = 20;
  QString caption_;
  style::TRect caption_rect_;
};

}  // namespace tolvex::controls
