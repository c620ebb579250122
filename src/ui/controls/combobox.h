// The control set's drop-down list: a flat, self-drawn field with an arrow picture at the
// right, an optional editable text (a hidden inner line edit) and a drop-down window
// (drop_down_form.h) with an owner-drawn list. Colours are stored values; the frame
// follows the mouse (hover, pressed) and the enabled state. Painting never throws.
//
// Keys: Down / Up step the selection (after OnChanging agreed), Alt+Down opens the list.
// OnChanging is asked once per opening cycle: an allowed opening sets the cycle, a choice
// or leaving the control ends it.
#pragma once

#include "ui/controls/owner_draw_control.h"
#include "ui/controls/style/windows_color.h"

#include <QFont>
#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <functional>
#include <vector>

namespace tolvex::controls {

class TDropDownForm;

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

using TComboNotifyEvent = std::function<void(QObject* sender)>;
// OnChanging (TOnChangingEvent of the base): ChangeAllowed is true on entry; the
// handler may set it false.

// The frame's edges (the platform's bevel edges).
enum TBevelEdge { beLeft = 1, beTop = 2, beRight = 4, beBottom = 8 };

class TZqCombobox : public TOwnerDrawControl {
  Q_OBJECT
  Q_PROPERTY(QString Text READ Text WRITE SetText)
  Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
  Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
  Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
  Q_PROPERTY(int ColorDisabled READ ColorDisabled WRITE SetColorDisabled)
  Q_PROPERTY(int ListColor READ ListColor WRITE SetListColor)
  Q_PROPERTY(int ListSelectionColor READ ListSelectionColor WRITE SetListSelectionColor)
  Q_PROPERTY(int ListSelectionTextColor READ ListSelectionTextColor WRITE SetListSelectionTextColor)
  Q_PROPERTY(int ListFontColor READ ListFontColor WRITE SetListFontColor)
  Q_PROPERTY(int FontDisabledColor READ FontDisabledColor WRITE SetFontDisabledColor)
  Q_PROPERTY(int BorderColor READ BorderColor WRITE SetBorderColor)
  Q_PROPERTY(int BorderColorDisabled READ BorderColorDisabled WRITE SetBorderColorDisabled)
  Q_PROPERTY(int BorderColorHover READ BorderColorHover WRITE SetBorderColorHover)
  Q_PROPERTY(int BorderColorClick READ BorderColorClick WRITE SetBorderColorClick)
  Q_PROPERTY(int TextIndent READ TextIndent WRITE SetTextIndent)
  Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)
  Q_PROPERTY(int DropDownHeight READ DropDownHeight WRITE SetDropDownHeight)

 public:
  explicit TZqCombobox(QWidget* parent = nullptr);
  ~TZqCombobox() override;

  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle style);

  QString Text() const { return text_; }
  // Sets the text silently, then OnChange and a repaint.
  void SetText(const QString& text);
  int ItemIndex() const { return item_index_; }
  // Clamped to -1 .. count - 1; the text follows the item.
  void SetItemIndex(int index);
  QStringList Items() const { return items_; }
  void SetItems(const QStringList& items);
  // Appends an item with an optional object (kept beside the text, not owned).
  void AddItem(const QString& text, const void* object = nullptr);
  const void* ItemObject(int index) const;
  // No selection, no items; an open list follows.
  void Clear();
  bool Sorted() const { return sorted_; }
  // Sorts the items (and an open list) and keeps the same entry selected.
  void SetSorted(bool sorted);

  // The drop-down window: open, close, place.
  bool DropDownIt();
  void CloseUpIt();
  void AdjustDropDownFormPosition();
  TDropDownForm* DropDownForm() const { return form_; }
  bool DroppedDown() const { return form_ != nullptr; }

  // Colours (stored values) and fonts. Color and FontColor come from the base.
  style::TColor ColorDisabled() const { return color_disabled_.Stored(); }
  void SetColorDisabled(style::TColor c) { SetColour(&color_disabled_, c); }
  style::TColor ListColor() const { return list_color_.Stored(); }
  void SetListColor(style::TColor c) { SetColour(&list_color_, c); }
  style::TColor ListSelectionColor() const { return list_selection_color_.Stored(); }
  void SetListSelectionColor(style::TColor c) { SetColour(&list_selection_color_, c); }
  style::TColor ListSelectionTextColor() const { return list_selection_text_color_.Stored(); }
  void SetListSelectionTextColor(style::TColor c) { SetColour(&list_selection_text_color_, c); }
  style::TColor ListFontColor() const { return list_font_color_.Stored(); }
  void SetListFontColor(style::TColor c) { SetColour(&list_font_color_, c); }
  // The list's colours as the drop-down paints them.
  const QColor& ListColorValue() const { return list_color_.Color(); }
  const QColor& ListSelectionColorValue() const { return list_selection_color_.Color(); }
  const QColor& ListSelectionTextColorValue() const { return list_selection_text_color_.Color(); }
  const QColor& ListFontColorValue() const { return list_font_color_.Color(); }
  style::TColor FontDisabledColor() const { return font_disabled_color_.Stored(); }
  void SetFontDisabledColor(style::TColor c) { SetColour(&font_disabled_color_, c); }
  style::TColor BorderColor() const { return border_color_.Stored(); }
  void SetBorderColor(style::TColor c) { SetColour(&border_color_, c); }
  style::TColor BorderColorDisabled() const { return border_color_disabled_.Stored(); }
  void SetBorderColorDisabled(style::TColor c) { SetColour(&border_color_disabled_, c); }
  style::TColor BorderColorHover() const { return border_color_hover_.Stored(); }
  void SetBorderColorHover(style::TColor c) { SetColour(&border_color_hover_, c); }
  style::TColor BorderColorClick() const { return border_color_click_.Stored(); }
  void SetBorderColorClick(style::TColor c) { SetColour(&border_color_click_, c); }
  void SetColor(style::TColor color) override;
  void SetFontColor(style::TColor color) override;
  // The font of the field is the widget's font; these two are its disabled and list fonts.
  QFont FontDisabled() const { return font_disabled_; }
  void SetFontDisabled(const QFont& font);
  QFont FontList() const { return font_list_; }
  void SetFontList(const QFont& font);

  int TextIndent() const { return text_indent_; }
  void SetTextIndent(int indent);
  int DropDownCount() const { return drop_down_count_; }
  // Stored as given; the list shows no rows for a count below 1.
  void SetDropDownCount(int count) { drop_down_count_ = count; }
  int DropDownHeight() const { return drop_down_height_; }  // stored only
  void SetDropDownHeight(int height) { drop_down_height_ = height; }
  // The frame: drawn at all, and on which edges (TBevelEdge flags).
  bool ShowFrame() const { return show_frame_; }
  void SetShowFrame(bool show);
  int BevelEdges() const { return bevel_edges_; }
  void SetBevelEdges(int edges);

  void SetOnChange(TComboNotifyEvent h) { on_change_ = std::move(h); }
  void SetOnSelect(TComboNotifyEvent h) { on_select_ = std::move(h); }
  void SetOnDropDown(TComboNotifyEvent h) { on_drop_down_ = std::move(h); }
  void SetOnCloseUp(TComboNotifyEvent h) { on_close_up_ = std::move(h); }
  void SetOnExit(TComboNotifyEvent h) { on_exit_ = std::move(h); }
  void SetOnMouseEnter(TComboNotifyEvent h) { on_mouse_enter_ = std::move(h); }
  void SetOnMouseLeave(TComboNotifyEvent h) { on_mouse_leave_ = std::move(h); }
  void SetOnChanging(TOnChangingEvent h) { on_changing_ = std::move(h); }

  // The arrow's rectangle (centred vertically) and the inner edit (null until needed).
  QRect ArrowRect() const;
  QLineEdit* InnerEdit() const { return edit_; }
  bool Hover() const { return hover_; }
  bool MouseDown() const { return mouse_down_; }
  // Whether the part of the control under `global_pos` opens the list (the arrow for the
  // editable drop-down, the whole control for the list styles).
  bool OpensListAt(const QPoint& global_pos) const;

  QAccessible::Role AccessibleRole() const override { return QAccessible::ComboBox; }
  QString AccessibleName() const override { return text_; }
  void AccessibleState(QAccessible::State* state) const override;

 protected:
  void PaintBuffer(QImage* buffer) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void FontChanged() override;
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TDropDownForm;
  bool IsEditable() const { return style_ == TComboBoxStyle::csDropDown || style_ == TComboBoxStyle::csSimple; }
  void SetColour(style::TStoredColor* field, style::TColor value);
  void SetTextSilently(const QString& text);
  void UpdateText();
  void DoOnChange();
  void DoOnSelect();
  bool AskChanging();
  // Handles Up, Down and Alt+Down; true when the key was used (or refused).
  bool HandleKey(QKeyEvent* event);
  void ShowInnerEdit();
  void HideInnerEdit();
  void PlaceInnerEdit();
  void TakeListChoice();
  void FormClosed(TDropDownForm* form);
  void FocusLeft();

  TComboBoxStyle style_ = TComboBoxStyle::csDropDown;
  bool mouse_down_ = false;
  bool hover_ = false;
  style::TStoredColor border_color_;
  style::TStoredColor color_disabled_;
  QFont font_disabled_;
  style::TStoredColor font_disabled_color_;
  style::TStoredColor border_color_disabled_;
  TComboNotifyEvent on_mouse_enter_;
  TComboNotifyEvent on_mouse_leave_;
  bool mouse_on_control_ = false;
  QString text_;
  QStringList items_;
  std::vector<const void*> objects_;
  TDropDownForm* form_ = nullptr;
  style::TStoredColor list_color_;
  QFont font_list_;
  style::TStoredColor list_font_color_;
  style::TStoredColor list_selection_text_color_;
  style::TStoredColor list_selection_color_;
  int item_index_ = -1;
  QLineEdit* edit_ = nullptr;
  TComboNotifyEvent on_exit_;
  TComboNotifyEvent on_change_;
  TComboNotifyEvent on_close_up_;
  TComboNotifyEvent on_drop_down_;
  TComboNotifyEvent on_select_;
  TOnChangingEvent on_changing_;
  bool change_allowed_ = false;
  style::TStoredColor border_color_hover_;
  style::TStoredColor border_color_click_;
  int text_indent_ = 11;
  int drop_down_height_ = 380;
  int drop_down_count_ = 8;
  bool sorted_ = false;
  bool show_frame_ = true;
  int bevel_edges_ = beLeft | beTop | beRight | beBottom;
};

}  // namespace tolvex::controls
