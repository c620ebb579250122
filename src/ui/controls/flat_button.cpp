/*
 * Paints a push button from its state flags and turns mouse releases, typed keys, dialog keys and
 * accessibility presses into one clicked() signal, which they reach through Click(). Setters of
 * the caption, description and margins run DoAutoSize before they repaint. The hover, pressed,
 * default and enabled states feed GetStateColors, whose result PaintBuffer hands to DrawBackground
 * before glyph and texts go on top. A separate flag, active_, follows the application's focus and
 * decides whether DialogKey takes Enter for this button; the drawing does not read it.
 */
#include "ui/controls/flat_button.h"

#include "ui/controls/dialog_keys.h"
#include "ui/controls/draw_text.h"
#include "ui/controls/focus_rect.h"
#include "ui/controls/fonts.h"
#include "ui/controls/rounded_frame.h"
#include "ui/controls/style/painting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tolvex::controls {

using style::RgbToWindows;
using style::TColor;

TZqButton::TZqButton(QWidget* parent)
    : TOwnerDrawControl(parent),
      border_color_(RgbToWindows(0x69BED7)),
      color_click_(RgbToWindows(0xDEEDF4)),
      color_disabled_(RgbToWindows(0xF2F2F2)),
      border_color_hover_(RgbToWindows(0x69BED7)),
      border_color_default_(RgbToWindows(0x00A9DA)),
      color_hover_(RgbToWindows(0xEEF4F7)),
      border_color_click_(RgbToWindows(0x69BED7)),
      border_color_disabled_(RgbToWindows(0xBCBCBC)),
      description_font_(FontFromPoints(QStringLiteral("Segoe UI"), 8)),
      description_font_color_(style::ThemeColor(1)),
      status_font_(FontFromPoints(QStringLiteral("Segoe UI"), 8)),
      status_font_color_(style::ThemeColor(1)),
      font_color_disabled_(style::ThemeColor(2)) {
  setFont(FontFromPoints(QStringLiteral("Segoe UI"), 10));
  SetFontColor(0);
  SetColor(RgbToWindows(0xF4F7F8));
  resize(100, 34);
  // Lower bound of the extend modes until Loaded() or SetDefaultSize() replaces it.
  default_size_ = QSize(100, 34);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover, false);
  // The button listens to focus changes of the whole application, since focus moving between other
  // widgets can also change active_. Passing this as context ends the connection when the button
  // is destroyed.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

void TZqButton::SetAndInvalidate(style::TStoredColor* field, TColor value) {
  *field = value;
  Invalidate();
}

void TZqButton::SetCaption(const QString& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  DoAutoSize(auto_size_);
  Invalidate();
  NotifyAccessibleChange();
}

void TZqButton::SetDefault(bool value) {
  default_ = value;
  // Which button Enter presses is worked out anew: the focused button of this window, else
  // the default one.
  QWidget* focused = QApplication::focusWidget();
  // Focus on another button of this window takes Enter away even from the default button. With
  // focus in a text box or nowhere, default_ decides.
  if (focused != nullptr && focused->window() == window() && qobject_cast<TZqButton*>(focused) != nullptr) {
    active_ = focused == this;
  } else {
    active_ = default_;
  }
  Invalidate();
}

void TZqButton::SetFontColorHover(TColor c) {
  font_color_hover_ = c;
  if (is_mouse_) Invalidate();
}

void TZqButton::SetFontColorClick(TColor c) {
  font_color_click_ = c;
  if (is_pressed_) Invalidate();
}

void TZqButton::SetFontColorDisabled(TColor c) {
  font_color_disabled_ = c;
  if (!isEnabled()) Invalidate();
}

void TZqButton::SetColorPreset(style::TButtonColorPreset preset) {
  if (color_preset_ == preset) return;
  color_preset_ = preset;
  Invalidate();
}

void TZqButton::SetAutoSize(TButtonAutoSizeType type) {
  if (auto_size_ == type) return;
  auto_size_ = type;
  DoAutoSize(type);
}

// Nothing is stored, so a later DoAutoSize can undo the preset: under basExtendHeight with a
// default height of 34, a height of 26 goes back to at least 34.
void TZqButton::SetSizePreset(TButtonSizePreset preset) {
  switch (preset) {
    case TButtonSizePreset::bspHightNormal:
      resize(width(), 34);
      break;
    case TButtonSizePreset::bspHeightSmall:
      resize(width(), 26);
      break;
    case TButtonSizePreset::bspHeightVerySmall:
      resize(width(), 20);
      break;
    case TButtonSizePreset::bspNone:
      break;
  }
}

void TZqButton::SetDescriptionText(const QString& text) {
  if (description_text_ == text) return;
  description_text_ = text;
  DoAutoSize(auto_size_);
  Invalidate();
}

// The status text is not part of the DoAutoSize measurement, so a new one never resizes the
// button.
void TZqButton::SetStatusText(const QString& text) {
  status_text_ = text;
  Invalidate();
}

void TZqButton::SetDescriptionFont(const QFont& font, TColor color) {
  description_font_ = font;
  description_font_color_ = color;
  Invalidate();
}

void TZqButton::SetStatusFont(const QFont& font, TColor color) {
  status_font_ = font;
  status_font_color_ = color;
  Invalidate();
}

void TZqButton::SetAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  Invalidate();
}

void TZqButton::SetTextMarginLeft(int value) {
  if (text_margin_left_ == value) return;
  text_margin_left_ = value;
  DoAutoSize(auto_size_);
  Invalidate();
}

void TZqButton::SetTextMarginRight(int value) {
  if (text_margin_right_ == value) return;
  text_margin_right_ = value;
  DoAutoSize(auto_size_);
  Invalidate();
}

void TZqButton::SetDescriptionSpacing(int value) {
  if (description_spacing_ == value) return;
  description_spacing_ = value;
  DoAutoSize(auto_size_);
  Invalidate();
}

void TZqButton::SetGlyph(const QImage& glyph) {
  glyph_ = glyph;
  repaint();
}

void TZqButton::SetGlyphNotAlone(bool value) {
  if (glyph_not_alone_ == value) return;
  glyph_not_alone_ = value;
  repaint();
}

// An index outside 0 to 3 reads as 0, and SetGlyphPos ignores it.
int TZqButton::GlyphPos(int index) const { return index >= 0 && index < 4 ? glyph_pos_[index] : 0; }

void TZqButton::SetGlyphPos(int index, int value) {
  if (index < 0 || index >= 4 || glyph_pos_[index] == value) return;
  glyph_pos_[index] = value;
  Invalidate();
}

void TZqButton::SetBorderEnabled(bool value) {
  border_enabled_ = value;
  Invalidate();
}

// The extend modes never go below default_size_, while the auto modes follow the texts both ways.
// With margins 5 and 5, a caption of 60 x 17 and no description, the text size is 70 x 17:
// basAutoBoth gives 70 x 17, basExtendBoth with a default of 100 x 34 stays at 100 x 34. A
// description of 120 x 13 with spacing 10 makes it 130 x 40 in both modes.
void TZqButton::DoAutoSize(TButtonAutoSizeType type) {
  using enum TButtonAutoSizeType;
  if (type == basNone) return;
  // Only the height-only modes measure against the current width, because they keep it. In the
  // other modes the width is itself a result.
  const int wrap = (type == basExtendHeight || type == basAutoHeight) ? width() : 0;
  const QSize caption = MeasureText(this, nullptr, caption_, wrap);
  const int margins = text_margin_left_ + text_margin_right_;
  int text_width = margins + caption.width();
  int text_height = caption.height();
  if (!description_text_.isEmpty()) {
    const QSize description = MeasureText(this, &description_font_, description_text_, wrap);
    text_width = margins + std::max(caption.width(), description.width());
    text_height = caption.height() + description.height() + description_spacing_;
  }
  const bool sets_width =
      type == basExtendWidth || type == basExtendBoth || type == basAutoWidth || type == basAutoBoth;
  const bool sets_height =
      type == basExtendHeight || type == basExtendBoth || type == basAutoHeight || type == basAutoBoth;
  int new_width = sets_width ? text_width : width();
  int new_height = sets_height ? text_height : height();
  if (type == basExtendWidth || type == basExtendBoth) new_width = std::max(new_width, default_size_.width());
  if (type == basExtendHeight || type == basExtendBoth) new_height = std::max(new_height, default_size_.height());
  QSize size = this->size();
  // A computed 0 keeps the old dimension, so a button without text does not collapse.
  if (new_width != 0 && new_width != size.width()) size.setWidth(new_width);
  if (new_height != 0 && new_height != size.height()) size.setHeight(new_height);
  // Both dimensions change in one resize, and updateGeometry tells a surrounding layout about it.
  // An unchanged size causes neither.
  if (size != this->size()) {
    resize(size);
    updateGeometry();
  }
}

bool TZqButton::CanFocus() const {
  // DialogKey asks this too, so a focus policy of NoFocus also stops Enter and Escape from
  // clicking the button.
  if (!isEnabled() || !isVisible() || focusPolicy() == Qt::NoFocus) return false;
  const QWidget* form = window();
  return form == nullptr || (form->isVisible() && form->isEnabled());
}

void TZqButton::Click() {
  if (isEnabled()) emit clicked();
}

// The order sets the priority: disabled beats pressed, and pressed beats hover. GetStateColors
// uses the result as the state for the preset lookup.
int TZqButton::GetButtonState() const {
  if (!isEnabled()) return style::kButtonStateDisabled;
  if (is_pressed_) return style::kButtonStatePressed;
  if (default_) return is_mouse_ ? style::kButtonStateHover : style::kButtonStatePressed;
  return is_mouse_ ? style::kButtonStateHover : style::kButtonStateNormal;
}

TButtonStateColors TZqButton::GetStateColors() const {
  TButtonStateColors colors;
  if (color_preset_ != style::TButtonColorPreset::bcpCustom) {
    const int state = GetButtonState();
    // An enabled default button that is not pressed takes its colours from bcpGeneralInversed
    // whatever preset is set; while pressed or disabled it uses its own. The custom colours below
    // make no difference for a default button.
    const style::TButtonColorPreset preset =
        (isEnabled() && !is_pressed_ && default_) ? style::TButtonColorPreset::bcpGeneralInversed : color_preset_;
    auto preset_color = [&](int role) { return style::FromWindowsColor(style::GetPresetColor(role, preset, state)); };
    colors.Border = preset_color(style::kPresetRoleBorder);
    colors.Background = preset_color(style::kPresetRoleBackground);
    colors.Font = preset_color(style::kPresetRoleFont);
    colors.Description = preset_color(style::kPresetRoleDescription);
    return colors;
  }
  if (!isEnabled()) {
    colors = {border_color_disabled_.Color(), color_disabled_.Color(), font_color_disabled_.Color(), {}};
  } else if (is_pressed_) {
    colors = {border_color_click_.Color(), color_click_.Color(), font_color_click_.Color(), {}};
  } else if (is_mouse_) {
    colors = {border_color_hover_.Color(), color_hover_.Color(), font_color_hover_.Color(), {}};
  } else {
    colors = {border_color_.Color(), ColorValue(), FontColorValue(), {}};
  }
  // The custom sets above leave Description empty, so the description takes the font colour of the
  // state.
  colors.Description = colors.Font;
  return colors;
}

void TZqButton::DrawBackground(QImage* bitmap, const TButtonStateColors& colors) {
  const int w = style::LogicalSize(*bitmap).width();
  const int h = style::LogicalSize(*bitmap).height();
  QRect focus_rect(0, 0, w, h);
  bitmap->fill(colors.Background);
  if (border_enabled_) {
    DrawRoundedFrame(bitmap, colors.Border, colors.Background);
    // Both corners are inclusive: a 100 x 34 face gives (2, 2) to (97, 31), two pixels clear of
    // each edge.
    focus_rect = QRect(QPoint(2, 2), QPoint(w - 3, h - 3));
  }
  // With hide_initial_focus_rect_ set, the first focus the button receives shows no rectangle;
  // from the second on it is drawn.
  if (hasFocus() && (!hide_initial_focus_rect_ || focus_count_ >= 2)) DrawFocusRect(bitmap, focus_rect);
}

void TZqButton::PaintBuffer(QImage* buffer) {
  const TButtonStateColors colors = GetStateColors();
  DrawBackground(buffer, colors);
  const int w = width();
  const int h = height();
  // A glyph on its own is centred at its own size and ends the painting, so caption, description
  // and status text appear only without a glyph or with glyph_not_alone_ set.
  if (!glyph_.isNull() && !glyph_not_alone_) {
    const int left = (w - glyph_.width()) / 2;
    const int top = (h - glyph_.height()) / 2;
    QPainter painter(buffer);
    style::SmoothPicturesWhenScaled(&painter);
    painter.drawImage(QRect(left, top, glyph_.width(), glyph_.height()), glyph_);
    return;
  }
  // Drawn before the texts, so they stay readable where they overlap it.
  if (!glyph_.isNull()) {
    QPainter painter(buffer);
    style::SmoothPicturesWhenScaled(&painter);
    const int gw = glyph_pos_[2] != 0 ? glyph_pos_[2] : glyph_.width();
    const int gh = glyph_pos_[3] != 0 ? glyph_pos_[3] : glyph_.height();
    painter.drawImage(QRect(glyph_pos_[0], glyph_pos_[1], gw, gh), glyph_);
  }
  style::TRect caption_rect{0, 0, 0, 0};
  const int caption_height = MeasureRect(font(), caption_, &caption_rect, DT_EXPANDTABS | DT_END_ELLIPSIS);
  int block_height = caption_height;
  int description_height = 0;
  if (!description_text_.isEmpty()) {
    style::TRect rect{0, 0, w - text_margin_left_ - text_margin_right_, 0};
    description_height = MeasureRect(description_font_, description_text_, &rect,
                                     DT_WORDBREAK | DT_RIGHT | DT_EXPANDTABS | DT_END_ELLIPSIS);
    block_height = caption_height + description_height + description_spacing_;
  }
  // Centres caption and description as one block, then moves it up a pixel. For height 60, caption
  // 17, description 13 and spacing 10 the block is 40 high and starts at 10 - 1 = 9, which puts
  // the description at 9 + 17 + 10 = 36. By default lrint rounds halves to the even number, so 8.5
  // becomes 8.
  const int block_top = static_cast<int>(std::lrint((h - block_height) / 2.0)) - 1;
  unsigned align = DT_CENTER;
  if (alignment_ & Qt::AlignLeft) align = DT_LEFT;
  if (alignment_ & Qt::AlignRight) align = DT_RIGHT;
  style::TRect rect{text_margin_left_, block_top, w - text_margin_right_, block_top + block_height};
  DrawText(buffer, font(), colors.Font, caption_, &rect, align | DT_EXPANDTABS | DT_END_ELLIPSIS);
  if (!description_text_.isEmpty()) {
    const int top = block_top + caption_height + description_spacing_;
    style::TRect drect{text_margin_left_, top, w - text_margin_right_, top + description_height};
    DrawText(buffer, description_font_, colors.Description, description_text_, &drect,
             align | DT_WORDBREAK | DT_EXPANDTABS | DT_END_ELLIPSIS);
  }
  if (!status_text_.isEmpty()) {
    // The status rectangle is (5, 5) to (Width - 10, Height - 10), as the designs place it.
    style::TRect srect{5, 5, w - 10, h - 10};
    DrawText(buffer, status_font_, status_font_color_.Color(), status_text_, &srect,
             DT_RIGHT | DT_WORDBREAK | DT_EXPANDTABS | DT_END_ELLIPSIS);
  }
}

void TZqButton::Loaded() {
  // Must be taken before the auto-size runs, or the grown size would become the lower bound. With
  // a design width of 120 under basExtendWidth, a caption that needs 150 widens the button, and a
  // later one that needs 70 brings it back to 120.
  default_size_ = size();
  DoAutoSize(auto_size_);
}

bool TZqButton::DialogKey(int key, Qt::KeyboardModifiers modifiers) {
  const bool enter = (key == Qt::Key_Return || key == Qt::Key_Enter) && active_;
  const bool escape = key == Qt::Key_Escape && cancel_;
  // Only Shift, Ctrl and Alt count as held, so Enter on the numeric keypad, which carries a keypad
  // modifier, still works.
  const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if ((enter || escape) && held == Qt::NoModifier && CanFocus()) {
    Click();
    return true;
  }
  return false;
}

QString TZqButton::AccessibleName() const {
  QString name = caption_;
  // Drops the mnemonic marker, so "&Save" is announced as "Save". An empty result falls back to
  // the name set on the widget.
  name.remove(QLatin1Char('&'));
  return name.isEmpty() ? accessibleName() : name;
}

void TZqButton::AccessibleState(QAccessible::State* state) const {
  state->pressed = is_pressed_;
  state->defaultButton = default_;
  state->hotTracked = is_mouse_;
}

bool TZqButton::AccessiblePress() {
  Click();
  return isEnabled();
}

void TZqButton::MouseEnter() {
  is_mouse_ = true;
  Invalidate();
}

void TZqButton::MouseLeave() {
  is_mouse_ = false;
  Invalidate();
}

void TZqButton::EnabledChanged() {
  // Enabling sets StrongFocus again, replacing any other policy given to the button before.
  setFocusPolicy(isEnabled() ? Qt::StrongFocus : Qt::NoFocus);
  // A button disabled while held down would otherwise look pressed once it is enabled again.
  if (!isEnabled()) is_pressed_ = false;
  // The pointer turns null by itself when the attached control is destroyed.
  if (attached_control_) attached_control_->setEnabled(isEnabled());
  Invalidate();
}

void TZqButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  if (!hasFocus() && isEnabled() && CanFocus()) setFocus(Qt::MouseFocusReason);
  // Asked again because setFocus runs focus handlers at once, and one of them may have disabled
  // the button.
  if (isEnabled()) is_pressed_ = true;
  Invalidate();
}

void TZqButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  const bool was_pressed = is_pressed_;
  if (isEnabled()) {
    is_pressed_ = false;
    Invalidate();
  }
  // The click needs a press that began here and a release inside: on a 100 x 34 button (99, 33)
  // clicks and (100, 33) does not. It comes last, so handlers of clicked() find the pressed state
  // already cleared.
  if (was_pressed && rect().contains(event->position().toPoint())) Click();
}

// A fast second click is an ordinary click.
void TZqButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TZqButton::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Unlike DialogKey this lets Shift through and does not look at active_, since the key went to
  // this button directly. Other keys go to the base class.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
      (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == Qt::NoModifier) {
    Click();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TZqButton::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // Stops at 2, the only threshold DrawBackground checks. Focus returning when the window is
  // activated again counts as well.
  if (focus_count_ < 2) ++focus_count_;
  Invalidate();
}

void TZqButton::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  Invalidate();
}

void TZqButton::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Done on show rather than in the constructor, because the button may have been moved to another
  // window since then.
  InstallDialogKeys(window());
  // Lets a default button that is not yet active catch up with the present focus.
  if (!active_ && default_) FocusChanged(QApplication::focusWidget());
}

void TZqButton::FocusChanged(QWidget* now) {
  // Focus in another window leaves active_ as it was. A null widget, meaning that nothing has the
  // focus, passes on and makes the default button active.
  if (now != nullptr && now->window() != window()) return;
  if (auto* button = qobject_cast<TZqButton*>(now)) {
    active_ = button == this;
  } else {
    active_ = default_;
  }
}

}  // namespace tolvex::controls
