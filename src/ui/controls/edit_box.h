// TNorvaEdit: the single-line text box of the skinned windows: a thin rounded frame around
// a borderless line edit (TNorvaInternalEdit) with a placeholder text, a numbers-only mode
// (default, minimum, maximum applied while typing, on entering and on leaving; Up and Down
// step the value), a veto asked before typed characters and Delete, and Escape restoring
// the text from before the first edit.
//
// Message mapping: typed characters and Delete are key presses of the inner edit; a
// change is its textChanged (a user edit is one that can be undone), and every change,
// also one the numbers-only correction makes, reaches the owner's `changed`; entering and
// leaving are its focus events; a left press on the frame puts the focus into the inner
// edit. The inner edit's key presses, clicks, double clicks, mouse moves and mouse
// presses reach the owner through the box's signals, with the box as sender and points
// in the box.
#pragma once

#include "ui/controls/owner_draw_control.h"

#include <QLineEdit>
#include <QStringList>

namespace tolvex::controls {

class TNorvaInternalEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TNorvaInternalEdit(QWidget* parent = nullptr);

  // Replaces the whole text as an edit the user can undo.
  void SetTextEx(const QString& text);
  QString TextEx() const { return text(); }
  QString InlineText() const { return inline_text_; }
  void SetInlineText(const QString& text);
  style::TColor InlineFontColor() const { return inline_font_color_.Stored(); }
  void SetInlineFontColor(style::TColor color);
  void SetOnChanging(TOnChangingEvent handler) { on_changing_ = std::move(handler); }
  bool OnChangingEnabled() const { return on_changing_enabled_; }
  void SetOnChangingEnabled(bool enabled) { on_changing_enabled_ = enabled; }
  // Whether the placeholder is what the edit shows now.
  bool ShowsInlineText() const;
  // Every text the edit has had, one entry per change.
  const QStringList& ChangesLog() const { return changes_log_; }

 signals:
  // Key presses the edit passes on (after its own handling), for the container.
  void keyDown(QKeyEvent* event);
  // A character typed (Backspace included) that the veto let through, before the edit
  // takes it.
  void keyPress(QChar key);

 protected:
  virtual void DrawInlineText(QPainter* painter);
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void TextChanged(const QString& text);
  bool AskChanging();

  QStringList changes_log_;
  QString start_text_value_;
  bool not_first_change_ = false;
  TOnChangingEvent on_changing_;
  bool on_changing_enabled_ = false;
  QString inline_text_;
  style::TStoredColor inline_font_color_;
};

class TNorvaEdit : public TOwnerDrawControl {
  Q_OBJECT
  Q_PROPERTY(QString Text READ Text WRITE SetText)
  Q_PROPERTY(QString InlineText READ InlineText WRITE SetInlineText)
  Q_PROPERTY(int InlineFontColor READ InlineFontColor WRITE SetInlineFontColor)
  Q_PROPERTY(bool NumbersOnly READ NumbersOnly WRITE SetNumbersOnly)
  Q_PROPERTY(int DefaultValue READ DefaultValue WRITE SetDefaultValue)
  Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
  Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)
  Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

 public:
  explicit TNorvaEdit(QWidget* parent = nullptr);

  TNorvaInternalEdit* EditControl() const { return edit_; }
  // The corrected text (numbers-only, without the minimum check).
  QString Text() const;
  void SetText(const QString& text) { edit_->setText(text); }
  void SetTextEx(const QString& text) { edit_->SetTextEx(text); }
  QString InlineText() const { return edit_->InlineText(); }
  void SetInlineText(const QString& text) { edit_->SetInlineText(text); }
  style::TColor InlineFontColor() const { return edit_->InlineFontColor(); }
  void SetInlineFontColor(style::TColor color) { edit_->SetInlineFontColor(color); }
  int MaxLength() const { return edit_->maxLength() == 32767 ? 0 : edit_->maxLength(); }
  void SetMaxLength(int length) { edit_->setMaxLength(length > 0 ? length : 32767); }
  bool ReadOnly() const { return edit_->isReadOnly(); }
  void SetReadOnly(bool value) { edit_->setReadOnly(value); }
  void SetPasswordChar(bool hidden) { edit_->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal); }

  bool NumbersOnly() const { return numbers_only_; }
  void SetNumbersOnly(bool value);
  int DefaultValue() const { return default_value_; }
  void SetDefaultValue(int value);
  int MinValue() const { return min_value_; }
  // A non-zero minimum above a non-zero maximum is ignored.
  void SetMinValue(int value);
  int MaxValue() const { return max_value_; }
  // A non-zero maximum below a non-zero minimum becomes the minimum.
  void SetMaxValue(int value);

  // The owner's veto; asked at most until it allows once per focus period.
  void SetOnChanging(TOnChangingEvent handler) { on_changing_ = std::move(handler); }
  void SelectAll() { edit_->selectAll(); }
  bool Focused() const { return edit_->hasFocus(); }
  bool CanFocus() const;
  // Text v as an integer: max(min(v, max), min) when that differs; not an integer: def.
  void CheckEditValue(int max_value, int def_value, int min_value);
  // Lays the inner edit out for a frame of that size (-1: the current width or height).
  void AdjustEditSize(int width, int height);

  // The frame's colour is also the inner edit's background; the font colour its text.
  void SetColor(style::TColor color) override;
  void SetFontColor(style::TColor color) override;
  QAccessible::Role AccessibleRole() const override { return QAccessible::Grouping; }

 signals:
  // After every change of the inner edit, after the numbers-only correction.
  void changed();
  void entered();
  void exited();
  void keyDown(int key);
  void keyPress(QChar key);
  void clicked();
  void doubleClicked();
  void mouseMoved(QPoint point, Qt::KeyboardModifiers modifiers);
  void mousePressed(Qt::MouseButton button, QPoint point, Qt::KeyboardModifiers modifiers);

 protected:
  void PaintBuffer(QImage* buffer) override;
  void FontChanged() override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateEditPalette();
  QString CorrectedText(bool check_min) const;
  bool ApplyCorrection(bool check_min);
  void EditChanged();
  void EditKeyDown(QKeyEvent* event);
  // Hands the inner edit's mouse events on to the owner's signals.
  void PassMouseOn(QEvent* event);
  void Step(int delta);
  void Changing(bool& change_allowed);

  TNorvaInternalEdit* edit_;
  int default_value_ = 0;
  int min_value_ = 0;
  int max_value_ = 0;
  bool numbers_only_ = false;
  TOnChangingEvent on_changing_;
  bool change_allowed_ = false;
  bool correcting_ = false;
  bool click_armed_ = false;  // a left press in the inner edit waits for its release
};

}  // namespace tolvex::controls
