// TKvCheckbox: the skinned check box. It paints one of sixteen pictures by state (normal,
// hover, pressed, disabled; unchecked or checked; square or switch-like) and its caption,
// vertically centred and cut with "..." when it does not fit. Only the picture and the
// caption (the active area) react to the mouse; a veto can refuse a toggle.
//
// Message mapping: a left press inside the active area arms the box and the release over
// it toggles it; Space toggles on release; any key held while the box has the focus
// shows the pressed picture; mouse moves switch the hover picture and the hand cursor at
// the active area's edge and reach the owner's mouseMoved; the enter-hint fires once per
// stay over the box. With AllowGrayed a toggle goes unchecked -> grayed -> checked ->
// unchecked, without it between unchecked and checked (from grayed to checked).
#pragma once

#include "ui/controls/owner_draw_control.h"
#include "ui/controls/style/win_rect.h"

#include <QFont>
#include <QImage>

#include <array>
#include <functional>
#include <optional>

namespace tolvex::controls {

enum class TKvCheckBoxType { cbtNormal, cbtMode };
// The three states of a check box; grayed is neither checked nor unchecked and is
// painted as unchecked.
enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// The sixteen pictures, loaded once from the built-in resources (a missing one stays empty).
const std::array<QImage, 16>& CheckboxImages();
// The picture index of a state: 0 / 4 unchecked / checked, +3 disabled, else +2 pressed
// (mouse, or key while focused), else +1 hover; +8 for the switch-like kind.
int CheckboxImageIndex(bool checked, bool enabled, bool pressed, bool hover, TKvCheckBoxType type);

class TKvCheckbox : public TOwnerDrawControl {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
  Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
  Q_PROPERTY(int UnCheckedFontColor READ UnCheckedFontColor WRITE SetUnCheckedFontColor)
  Q_PROPERTY(int Col READ Col WRITE SetCol)
  Q_PROPERTY(int Row READ Row WRITE SetRow)

 public:
  explicit TKvCheckbox(QWidget* parent = nullptr);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  bool Checked() const { return state_ == TCheckBoxState::cbChecked; }
  // Checked or unchecked (a grayed box becomes one of them).
  void SetChecked(bool checked);
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState state);
  bool AllowGrayed() const { return allow_grayed_; }
  void SetAllowGrayed(bool value) { allow_grayed_ = value; }
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool value);
  bool WordWrap() const { return word_wrap_; }
  // Switching it on also switches AutoSize off.
  void SetWordWrap(bool value);
  TKvCheckBoxType ButtonType() const { return button_type_; }
  void SetButtonType(TKvCheckBoxType type);
  style::TColor UnCheckedFontColor() const { return unchecked_font_color_.Stored(); }
  void SetUnCheckedFontColor(style::TColor color);
  // Qt::AlignLeft puts the picture on the right (left-to-right reading); the default
  // Qt::AlignRight puts it on the left.
  void SetAlignment(Qt::Alignment alignment);
  int Col() const { return col_; }
  void SetCol(int col) { col_ = col; }
  int Row() const { return row_; }
  void SetRow(int row) { row_ = row; }

  void SetOnChanging(TOnChangingEvent handler) { on_changing_ = std::move(handler); }
  void SetOnMouseEnterHint(std::function<void()> handler) { on_mouse_enter_hint_ = std::move(handler); }
  void SetOnMouseLeaveHint(std::function<void()> handler) { on_mouse_leave_hint_ = std::move(handler); }

  // Asks the veto (when enabled, visible and set) and moves to the next state only when
  // allowed.
  void Toggle();
  bool Focused() const { return block_focusing_ || hasFocus(); }
  // Width := normal picture + caption width + 15, when AutoSize is on and WordWrap off.
  void AdjustCheckboxWidth();
  // Paints the control at (x, y) of any image.
  void PaintTo(int x, int y, QImage* canvas);

  const QRect& ActiveRect() const { return active_rect_; }
  // The caption as the last paint drew it (cut with "..." when it did not fit).
  const QString& DisplayedCaption() const { return displayed_caption_; }
  int ImageIndex() const;
  bool Hover() const { return hover_; }

  void Loaded() override { AdjustCheckboxWidth(); }
  QAccessible::Role AccessibleRole() const override { return QAccessible::CheckBox; }
  QString AccessibleName() const override { return caption_; }
  void AccessibleState(QAccessible::State* state) const override;
  bool AccessiblePress() override;

 signals:
  void toggled(bool checked);
  void stateChanged(tolvex::controls::TCheckBoxState state);
  void clicked();
  // The owner's mouse events, after the box's own handling (points in the box).
  void mouseEntered();
  void mouseLeft();
  void mouseMoved(QPoint point, Qt::KeyboardModifiers modifiers);

 protected:
  void PaintBuffer(QImage* buffer) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void FontChanged() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool GlyphLeft() const;
  // Draws the caption in `area` and leaves there where it went (the measured, centred
  // rectangle when the caption is lower than the area).
  void DrawCaption(QImage* canvas, style::TRect* area, unsigned flags, const QColor& colour);
  // The wrapped caption cut at words and ended with "..." so that it fits `target`;
  // remembered for the sizes, font and caption it was worked out for.
  QString ShortenedCaption(const style::TRect& target, unsigned measure);
  void SetHover(bool hover);
  void EnterHint();

  bool mouse_pressed_ = false;
  bool key_pressed_ = false;
  bool space_pressed_ = false;  // Space went down on the box: its release toggles
  bool hover_ = false;
  int col_ = 0;
  int row_ = 0;
  bool auto_size_ = true;
  bool word_wrap_ = false;
  bool hint_inside_ = false;
  QRect active_rect_;
  TKvCheckBoxType button_type_ = TKvCheckBoxType::cbtNormal;
  style::TStoredColor unchecked_font_color_;
  bool block_focusing_ = false;
  TCheckBoxState state_ = TCheckBoxState::cbUnchecked;
  bool allow_grayed_ = false;
  Qt::Alignment alignment_ = Qt::AlignRight;
  QString caption_;
  QString displayed_caption_;
  struct ShortenKey {
    QString caption;
    QFont font;
    int width;
    int height;
    int control_height;
    unsigned flags;
    bool operator==(const ShortenKey&) const = default;
  };
  std::optional<ShortenKey> shortened_key_;
  QString shortened_caption_;
  TOnChangingEvent on_changing_;
  std::function<void()> on_mouse_enter_hint_;
  std::function<void()> on_mouse_leave_hint_;
};

}  // namespace tolvex::controls
