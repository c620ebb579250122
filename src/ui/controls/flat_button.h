// TZqButton: the flat push button. It draws its face, one-pixel rounded border, glyph,
// caption, description and status text itself, with colours per state (normal, hover,
// pressed, disabled) from its own properties or a named preset, can grow to fit its
// texts, and answers Enter (the active button) and Escape (a cancel button) for its window.
//
// Message mapping: a left press takes the focus and shows the pressed face; the release
// over the button clicks it; Enter or space typed on the focused button click it; enter
// and leave switch the hover face; disabling clears the pressed state and takes it out
// of the tab order. Double clicks arrive as ordinary clicks.
#pragma once

#include "ui/controls/owner_draw_control.h"
#include "ui/controls/style/theme.h"

#include <QFont>
#include <QImage>
#include <QPointer>

namespace tolvex::controls {

enum class TButtonAutoSizeType {
  basNone,
  basExtendWidth,
  basExtendHeight,
  basExtendBoth,
  basAutoWidth,
  basAutoHeight,
  basAutoBoth
};
enum class TButtonSizePreset { bspNone, bspHightNormal, bspHeightSmall, bspHeightVerySmall };

struct TButtonStateColors {
  QColor Border;
  QColor Background;
  QColor Font;
  QColor Description;
};

class TZqButton : public TOwnerDrawControl {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(bool Default READ Default WRITE SetDefault)
  Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
  Q_PROPERTY(int BorderColor READ BorderColor WRITE SetBorderColor)
  Q_PROPERTY(int BorderColorHover READ BorderColorHover WRITE SetBorderColorHover)
  Q_PROPERTY(int BorderColorClick READ BorderColorClick WRITE SetBorderColorClick)
  Q_PROPERTY(int BorderColorDisabled READ BorderColorDisabled WRITE SetBorderColorDisabled)
  Q_PROPERTY(int BorderColorDefault READ BorderColorDefault WRITE SetBorderColorDefault)
  Q_PROPERTY(int ColorHover READ ColorHover WRITE SetColorHover)
  Q_PROPERTY(int ColorClick READ ColorClick WRITE SetColorClick)
  Q_PROPERTY(int ColorDisabled READ ColorDisabled WRITE SetColorDisabled)
  Q_PROPERTY(int FontColorHover READ FontColorHover WRITE SetFontColorHover)
  Q_PROPERTY(int FontColorClick READ FontColorClick WRITE SetFontColorClick)
  Q_PROPERTY(int FontColorDisabled READ FontColorDisabled WRITE SetFontColorDisabled)
  Q_PROPERTY(QString DescriptionText READ DescriptionText WRITE SetDescriptionText)
  Q_PROPERTY(QString StatusText READ StatusText WRITE SetStatusText)
  Q_PROPERTY(int TextMarginLeft READ TextMarginLeft WRITE SetTextMarginLeft)
  Q_PROPERTY(int TextMarginRight READ TextMarginRight WRITE SetTextMarginRight)
  Q_PROPERTY(int DescriptionSpacing READ DescriptionSpacing WRITE SetDescriptionSpacing)
  Q_PROPERTY(bool BorderEnabled READ BorderEnabled WRITE SetBorderEnabled)

 public:
  explicit TZqButton(QWidget* parent = nullptr);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);

  bool Default() const { return default_; }
  void SetDefault(bool value);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }

  style::TColor BorderColor() const { return border_color_.Stored(); }
  void SetBorderColor(style::TColor c) { SetAndInvalidate(&border_color_, c); }
  style::TColor BorderColorHover() const { return border_color_hover_.Stored(); }
  void SetBorderColorHover(style::TColor c) { SetAndInvalidate(&border_color_hover_, c); }
  style::TColor BorderColorClick() const { return border_color_click_.Stored(); }
  void SetBorderColorClick(style::TColor c) { SetAndInvalidate(&border_color_click_, c); }
  style::TColor BorderColorDisabled() const { return border_color_disabled_.Stored(); }
  void SetBorderColorDisabled(style::TColor c) { SetAndInvalidate(&border_color_disabled_, c); }
  // Stored only; no drawing reads it.
  style::TColor BorderColorDefault() const { return border_color_default_.Stored(); }
  void SetBorderColorDefault(style::TColor c) { SetAndInvalidate(&border_color_default_, c); }
  style::TColor ColorHover() const { return color_hover_.Stored(); }
  void SetColorHover(style::TColor c) { SetAndInvalidate(&color_hover_, c); }
  style::TColor ColorClick() const { return color_click_.Stored(); }
  void SetColorClick(style::TColor c) { SetAndInvalidate(&color_click_, c); }
  style::TColor ColorDisabled() const { return color_disabled_.Stored(); }
  void SetColorDisabled(style::TColor c) { SetAndInvalidate(&color_disabled_, c); }
  // These three repaint only while the state they colour is showing.
  style::TColor FontColorHover() const { return font_color_hover_.Stored(); }
  void SetFontColorHover(style::TColor c);
  style::TColor FontColorClick() const { return font_color_click_.Stored(); }
  void SetFontColorClick(style::TColor c);
  style::TColor FontColorDisabled() const { return font_color_disabled_.Stored(); }
  void SetFontColorDisabled(style::TColor c);

  style::TButtonColorPreset ColorPreset() const { return color_preset_; }
  void SetColorPreset(style::TButtonColorPreset preset);

  TButtonAutoSizeType AutoSize() const { return auto_size_; }
  void SetAutoSize(TButtonAutoSizeType type);
  // Sets the height of the preset (34, 26, 20); bspNone does nothing. Reads always bspNone.
  void SetSizePreset(TButtonSizePreset preset);
  TButtonSizePreset SizePreset() const { return TButtonSizePreset::bspNone; }

  QString DescriptionText() const { return description_text_; }
  void SetDescriptionText(const QString& text);
  QString StatusText() const { return status_text_; }
  void SetStatusText(const QString& text);
  const QFont& DescriptionFont() const { return description_font_; }
  void SetDescriptionFont(const QFont& font, style::TColor color);
  const QFont& StatusFont() const { return status_font_; }
  void SetStatusFont(const QFont& font, style::TColor color);

  Qt::Alignment Alignment() const { return alignment_; }
  // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
  void SetAlignment(Qt::Alignment alignment);
  int TextMarginLeft() const { return text_margin_left_; }
  void SetTextMarginLeft(int value);
  int TextMarginRight() const { return text_margin_right_; }
  void SetTextMarginRight(int value);
  int DescriptionSpacing() const { return description_spacing_; }
  void SetDescriptionSpacing(int value);

  const QImage& Glyph() const { return glyph_; }
  void SetGlyph(const QImage& glyph);
  bool GlyphNotAlone() const { return glyph_not_alone_; }
  void SetGlyphNotAlone(bool value);
  // Left, top, width, height (index 0 to 3); width or height 0 means the image's own.
  int GlyphPos(int index) const;
  void SetGlyphPos(int index, int value);

  bool BorderEnabled() const { return border_enabled_; }
  void SetBorderEnabled(bool value);
  QWidget* AttachedControl() const { return attached_control_; }
  void SetAttachedControl(QWidget* control) { attached_control_ = control; }
  void SetDefaultSize(int width, int height) { default_size_ = QSize(width, height); }
  QSize DefaultSize() const { return default_size_; }
  void SetHideInitialFocusRect(bool value) { hide_initial_focus_rect_ = value; }

  // Resizes to the texts under `type` (basNone does nothing).
  void DoAutoSize(TButtonAutoSizeType type);
  void SetWidthToFitText() { DoAutoSize(TButtonAutoSizeType::basExtendWidth); }
  // Enabled, visible, and its window visible and enabled.
  bool CanFocus() const;
  // Emits clicked() while enabled.
  void Click();

  // 0 normal, 1 hover, 2 pressed, 3 disabled (the default button idles in column 2).
  virtual int GetButtonState() const;
  virtual TButtonStateColors GetStateColors() const;
  bool IsMouse() const { return is_mouse_; }
  bool IsPressed() const { return is_pressed_; }
  bool IsActive() const { return active_; }

  // The design size becomes the lower bound of the extend modes, then the auto-size runs.
  void Loaded() override;
  bool DialogKey(int key, Qt::KeyboardModifiers modifiers) override;
  QAccessible::Role AccessibleRole() const override { return QAccessible::Button; }
  QString AccessibleName() const override;
  void AccessibleState(QAccessible::State* state) const override;
  bool AccessiblePress() override;

 signals:
  void clicked();

 protected:
  virtual void DrawBackground(QImage* bitmap, const TButtonStateColors& colors);
  void PaintBuffer(QImage* buffer) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void EnabledChanged() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void SetAndInvalidate(style::TStoredColor* field, style::TColor value);
  void FocusChanged(QWidget* now);

  bool active_ = false;
  bool cancel_ = false;
  bool default_ = false;
  QString caption_;
  style::TStoredColor border_color_;
  style::TStoredColor color_click_;
  style::TStoredColor color_disabled_;
  style::TStoredColor border_color_hover_;
  style::TStoredColor border_color_default_;
  style::TStoredColor color_hover_;
  style::TStoredColor border_color_click_;
  style::TStoredColor border_color_disabled_;
  QPointer<QWidget> attached_control_;
  QFont description_font_;
  style::TStoredColor description_font_color_;
  QString description_text_;
  QFont status_font_;
  style::TStoredColor status_font_color_;
  QString status_text_;
  Qt::Alignment alignment_ = Qt::AlignHCenter;
  int text_margin_left_ = 5;
  int text_margin_right_ = 5;
  int description_spacing_ = 10;
  TButtonAutoSizeType auto_size_ = TButtonAutoSizeType::basNone;
  QSize default_size_;
  QImage glyph_;
  bool glyph_not_alone_ = false;
  int glyph_pos_[4] = {16, 12, 0, 0};
  style::TStoredColor font_color_disabled_;
  style::TButtonColorPreset color_preset_ = style::TButtonColorPreset::bcpGeneralInversed;
  style::TStoredColor font_color_hover_;
  style::TStoredColor font_color_click_;
  bool border_enabled_ = true;
  bool hide_initial_focus_rect_ = false;
  int focus_count_ = 0;
  bool is_mouse_ = false;
  bool is_pressed_ = false;
};

}  // namespace tolvex::controls
