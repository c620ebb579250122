/*
 * Draws a flat combo field into an image buffer and keeps its text, chosen index and drop-down
 * window in step. Items and their object pointers sit in two parallel lists, so every change of
 * one has to be made to the other. Mouse and key handlers open or close the window or move the
 * index; a choice in the list arrives as a custom event and ends in the change and select
 * callbacks. A non-null form_ means the list is open, and change_allowed_ remembers that an
 * opening was agreed to, so later openings do not ask again until a choice or a loss of focus
 * resets it.
 */
#include "ui/controls/combobox.h"

#include "ui/controls/draw_text.h"
#include "ui/controls/drop_down_form.h"
#include "ui/controls/focus_rect.h"
#include "ui/controls/fonts.h"
#include "ui/controls/style/builtin_resources.h"
#include "ui/controls/style/painting.h"
#include "ui/controls/style/theme.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>

#include <algorithm>
#include <array>
#include <numeric>

namespace tolvex::controls {

namespace {

// These values index the array in ArrowPicture, so their order has to match the order of the
// resource names there.
enum { kArrowNormal, kArrowHover, kArrowClick, kArrowDisabled };

// The four arrow pictures, loaded once from the built-in resources (a failed load leaves
// a null picture and nothing is drawn).
const QImage& ArrowPicture(int which) {
  // A function-local static is filled on the first call and kept for the rest of the run, so
  // returned references stay valid and later paints load nothing.
  static const std::array<QImage, 4> pictures = [] {
    std::array<QImage, 4> loaded;
    const char* const names[] = {"COMBOBUTTON", "COMBOBUTTONHOVER", "COMBOBUTTONCLICK", "COMBOBUTTONDISABLED"};
    for (size_t i = 0; i < loaded.size(); ++i) style::LoadBuiltinPicture(QLatin1String(names[i]), &loaded[i]);
    return loaded;
  }();
  return pictures[static_cast<size_t>(which)];
}

// Falls back to 8 x 10 when the normal picture is missing, so the arrow area keeps its place and
// still reacts to clicks although nothing is drawn in it.
QSize ArrowSize() {
  const QImage& normal = ArrowPicture(kArrowNormal);
  return normal.isNull() ? QSize(8, 10) : normal.size();
}

// An empty text is measured as "Ag", so an empty field gets the height of a normal line instead of
// none.
int TextHeight(const QFont& font, const QString& text) {
  style::TRect r{0, 0, 0, 0};
  MeasureRect(font, text.isEmpty() ? QStringLiteral("Ag") : text, &r, DT_CALCRECT);
  return r.Height();
}

}  // namespace

TZqCombobox::TZqCombobox(QWidget* parent)
    : TOwnerDrawControl(parent),
      border_color_(style::RgbToWindows(0x0385C6)),
      color_disabled_(style::ThemeColor(8)),
      font_disabled_(FontFromHeight(QStringLiteral("Segoe UI"), -13)),
      font_disabled_color_(style::RgbToWindows(0x6E6E6E)),
      border_color_disabled_(style::RgbToWindows(0xCBE8F9)),
      list_color_(style::ThemeColor(7)),
      font_list_(FontFromHeight(QStringLiteral("Segoe UI"), -11)),
      list_font_color_(style::RgbToWindows(0x000000)),
      list_selection_text_color_(style::ThemeColor(10)),
      list_selection_color_(style::ThemeColor(9)),
      border_color_hover_(style::RgbToWindows(0x04A9FB)),
      border_color_click_(style::RgbToWindows(0x026597)) {
  resize(145, 34);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // The edit has to exist before the SetColor and SetFontColor calls below, because both write to
  // its palette without a null test.
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("FEdit"));
  edit_->setFrame(false);
  edit_->hide();
  edit_->installEventFilter(this);
  // Runs for typed text, because SetTextSilently blocks the edit's signals. Typing drops the
  // chosen index to -1 even when the text happens to equal an item.
  connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!IsEditable()) return;
    text_ = text;
    item_index_ = -1;
    DoOnChange();
  });
  setFont(FontFromHeight(QStringLiteral("Segoe UI"), -13));
  SetColor(style::ThemeColor(7));
  SetFontColor(style::RgbToWindows(0x0385C6));
  // Leaving the control (its inner edit and list included) and the application losing
  // the activation close what is open.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old_focus, QWidget* now) {
    auto ours = [this](QWidget* w) {
      return w != nullptr && (w == this || w == edit_ || (form_ != nullptr && form_->isAncestorOf(w)));
    };
    // A null `now` means no widget of the application has the focus, for instance after a switch
    // to another program; that case is left to the activation handler below.
    if (ours(old_focus) && !ours(now) && now != nullptr) FocusLeft();
  });
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) return;
    CloseUpIt();
    HideInnerEdit();
  });
}

TZqCombobox::~TZqCombobox() {
  // form_ is cleared before the window is hidden, so a FormClosed call caused by the hiding finds
  // no match and returns without running callbacks on a control that is being destroyed.
  if (form_ != nullptr) {
    TDropDownForm* form = form_;
    form_ = nullptr;
    form->hide();
    form->deleteLater();  // released when its pending events are done
  }
}

// --- properties ----------------------------------------------------------------------

void TZqCombobox::SetStyle(TComboBoxStyle style) {
  style_ = style;
  if (!IsEditable()) HideInnerEdit();
  update();
}

void TZqCombobox::SetColour(style::TStoredColor* field, style::TColor value) {
  if (field->Stored() == value) return;
  *field = value;
  if (form_) form_->Refresh();
  update();
}

void TZqCombobox::SetColor(style::TColor color) {
  // The base stores the colour first, so that ColorValue() below already gives the new one for the
  // edit's background.
  TOwnerDrawControl::SetColor(color);
  QPalette p = edit_->palette();
  p.setColor(QPalette::Base, ColorValue());
  edit_->setPalette(p);
}

void TZqCombobox::SetFontColor(style::TColor color) {
  TOwnerDrawControl::SetFontColor(color);
  QPalette p = edit_->palette();
  p.setColor(QPalette::Text, FontColorValue());
  edit_->setPalette(p);
}

void TZqCombobox::SetFontDisabled(const QFont& font) {
  font_disabled_ = font;
  update();
}

void TZqCombobox::SetFontList(const QFont& font) {
  font_list_ = font;
  if (form_) form_->Refresh();
}

void TZqCombobox::SetTextIndent(int indent) {
  text_indent_ = indent;
  PlaceInnerEdit();
  update();
}

void TZqCombobox::SetShowFrame(bool show) {
  show_frame_ = show;
  PlaceInnerEdit();
  update();
}

void TZqCombobox::SetBevelEdges(int edges) {
  bevel_edges_ = edges;
  PlaceInnerEdit();
  update();
}

void TZqCombobox::FontChanged() {
  if (edit_ != nullptr) edit_->setFont(font());
  PlaceInnerEdit();
  update();
}

void TZqCombobox::resizeEvent(QResizeEvent* event) {
  TOwnerDrawControl::resizeEvent(event);
  PlaceInnerEdit();
}

// --- items and text ------------------------------------------------------------------

void TZqCombobox::SetTextSilently(const QString& text) {
  text_ = text;
  // Without the blocker, setText would fire textChanged, whose handler resets item_index_ to -1
  // and runs the change callback; choosing an item would then lose its own index.
  const QSignalBlocker block(edit_);
  edit_->setText(text);
  NotifyAccessibleChange(QAccessible::NameChanged);
}

void TZqCombobox::SetText(const QString& text) {
  SetTextSilently(text);
  DoOnChange();
  update();
}

void TZqCombobox::UpdateText() {
  if (item_index_ == -1)
    SetTextSilently(QString());
  else if (item_index_ >= 0 && item_index_ < items_.size())
    SetTextSilently(items_[item_index_]);
  update();
}

void TZqCombobox::SetItemIndex(int index) {
  // With five items, 9 becomes 4 and -3 becomes -1; with no items both bounds are -1, so the
  // result is -1. The text follows, but neither the change nor the select callback runs from here.
  item_index_ = std::clamp(index, -1, static_cast<int>(items_.size()) - 1);
  if (form_) form_->Refresh();
  UpdateText();
}

void TZqCombobox::SetItems(const QStringList& items) {
  items_ = items;
  // The new items start with null objects, one for each text, which keeps both lists equally long.
  objects_.assign(items.size(), nullptr);
  if (sorted_) SetSorted(true);
  if (item_index_ >= items_.size()) item_index_ = -1;
  if (form_) form_->Refresh();
}

void TZqCombobox::AddItem(const QString& text, const void* object) {
  int at = static_cast<int>(items_.size());
  if (sorted_) {
    // Finds the place behind all entries that compare equal without regard to case, so equal texts
    // stay in the order they were added.
    at = 0;
    while (at < items_.size() && items_[at].compare(text, Qt::CaseInsensitive) <= 0) ++at;
    // Keeps the same entry chosen when the new one lands at or before it: with "a", "c" and index
    // 1, adding "b" inserts at 1 and moves the index to 2. An append never needs this.
    if (item_index_ >= at) ++item_index_;
  }
  items_.insert(at, text);
  objects_.insert(objects_.begin() + at, object);
  if (form_) form_->Refresh();
}

const void* TZqCombobox::ItemObject(int index) const {
  return index >= 0 && index < static_cast<int>(objects_.size()) ? objects_[index] : nullptr;
}

void TZqCombobox::Clear() {
  items_.clear();
  objects_.clear();
  item_index_ = -1;
  // With the index at -1 this empties the text without running the change callback.
  UpdateText();
  if (form_) {
    form_->Refresh();
    AdjustDropDownFormPosition();
  }
}

void TZqCombobox::SetSorted(bool sorted) {
  sorted_ = sorted;
  // Switching sorting off leaves the items in their present order; it only stops later additions
  // from being sorted in.
  if (!sorted) return;
  const bool had = item_index_ >= 0 && item_index_ < items_.size();
  const QString text = had ? items_[item_index_] : QString();
  const void* object = had ? objects_[item_index_] : nullptr;
  // Sorts positions instead of texts, so one order can be applied to both lists. For "b", "A", "a"
  // the order is 1, 2, 0, giving "A", "a", "b"; the stable sort keeps "A" before "a" because they
  // compare equal.
  std::vector<int> order(items_.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return items_[a].compare(items_[b], Qt::CaseInsensitive) < 0; });
  QStringList items;
  std::vector<const void*> objects;
  for (int i : order) {
    items.push_back(items_[i]);
    objects.push_back(objects_[i]);
  }
  items_ = items;
  objects_ = objects;
  if (had) {
    item_index_ = -1;
    for (int i = 0; i < items_.size(); ++i) {
      // Text and object together identify the old entry, so equal texts with different objects are
      // told apart. If both are equal, the first match is chosen.
      if (items_[i] == text && objects_[i] == object) {
        item_index_ = i;
        break;
      }
    }
  }
  if (form_) form_->Refresh();
  update();
}

void TZqCombobox::DoOnChange() {
  if (on_change_) on_change_(this);
}

void TZqCombobox::DoOnSelect() {
  if (on_select_) on_select_(this);
}

bool TZqCombobox::AskChanging() {
  bool allowed = true;
  if (on_changing_) on_changing_(this, allowed);
  return allowed;
}

// --- the drop-down window ------------------------------------------------------------

bool TZqCombobox::DropDownIt() {
  bool allowed = true;
  // The handler is asked only while no earlier opening has been agreed to; otherwise `allowed`
  // stays true. A refusal leaves change_allowed_ false, so the next attempt asks again.
  if (!change_allowed_ && on_changing_) on_changing_(this, allowed);
  CloseUpIt();
  if (!allowed) {
    HideInnerEdit();
    mouse_down_ = false;
    update();
    return false;
  }
  // Closing the list without a choice does not reset this flag, so reopening it then goes ahead
  // without asking.
  change_allowed_ = true;
  form_ = new TDropDownForm(this);
  AdjustDropDownFormPosition();
  // A popup window takes the keyboard and the mouse while it is open; the original's
  // foreground switch and its simulated click into the new window are not needed.
  form_->show();
  form_->raise();
  form_->ListBox()->setFocus(Qt::PopupFocusReason);
  NotifyAccessibleChange(QAccessible::StateChanged);
  if (on_drop_down_) on_drop_down_(this);
  return true;
}

void TZqCombobox::CloseUpIt() {
  if (form_ == nullptr) return;
  TDropDownForm* form = form_;
  // Cleared before hide(), so that a FormClosed call during the hiding returns early and the
  // close-up callback runs once. deleteLater keeps the window alive until control is back in the
  // event loop, in case its own code is still running.
  form_ = nullptr;
  form->hide();
  form->deleteLater();
  NotifyAccessibleChange(QAccessible::StateChanged);
  if (on_close_up_) on_close_up_(this);
  update();
}

void TZqCombobox::FormClosed(TDropDownForm* form) {
  // Ignores a window that CloseUpIt has already let go of or that a newer one has replaced. Unlike
  // CloseUpIt, this path also clears the pressed look.
  if (form != form_) return;
  form_ = nullptr;
  form->deleteLater();
  mouse_down_ = false;
  NotifyAccessibleChange(QAccessible::StateChanged);
  if (on_close_up_) on_close_up_(this);
  update();
}

void TZqCombobox::AdjustDropDownFormPosition() {
  if (form_ == nullptr) return;
  QScreen* where = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  const QRect work = where != nullptr ? where->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  int h = form_->WantedHeight();
  // The list goes below the control if it fits. On a work area from 0 to 1040, a control at y 900
  // with height 34 and a list of 200 would end at 1134, so the list moves up to 700.
  int top = origin.y() + height();
  if (h > work.height() + 1) {
    h = work.height();
    top = work.top();
  } else if (top + h > work.bottom() + 1) {
    top = std::max(origin.y() - h, work.top());  // no room below: above the control
  }
  form_->setGeometry(origin.x(), top, width(), h);
}

void TZqCombobox::TakeListChoice() {
  if (form_ != nullptr) {
    const QList<QListWidgetItem*> chosen = form_->ListBox()->selectedItems();
    // A list row is used directly as an index into items_, so the list has to show the items in
    // the same order. The row is read before CloseUpIt, which clears form_.
    const int row = chosen.isEmpty() ? -1 : form_->ListBox()->row(chosen.front());
    if (row >= 0 && row < items_.size()) {
      item_index_ = row;
      SetTextSilently(items_[row]);
      DoOnChange();
      DoOnSelect();
    }
  }
  CloseUpIt();
  update();
  // Ends the agreed cycle even when nothing was selected, so the next opening asks the handler
  // again.
  change_allowed_ = false;
}

bool TZqCombobox::OpensListAt(const QPoint& global_pos) const {
  const QPoint local = mapFromGlobal(global_pos);
  if (!rect().contains(local)) return false;
  switch (style_) {
    case TComboBoxStyle::csDropDown:
      return ArrowRect().contains(local);
    case TComboBoxStyle::csSimple:
      return false;
    default:
      return true;
  }
}

// --- painting ------------------------------------------------------------------------

QRect TZqCombobox::ArrowRect() const {
  const QSize arrow = ArrowSize();
  const int top = (height() - arrow.height()) / 2;
  // The simple style has no arrow; the empty rectangle at the right edge still gives
  // PlaceInnerEdit a limit for the edit's width.
  if (style_ == TComboBoxStyle::csSimple) return QRect(width() - 1, top, 0, arrow.height());
  int left = width() - arrow.width() - 7;
  if (show_frame_ && (bevel_edges_ & beRight)) left -= 1;
  // The arrow keeps 7 pixels to the right edge, plus 1 for a right frame line: at width 145 with
  // an 8 pixel picture it starts at 129 and is 8 wide. At width 12 the start is held at 0 and the
  // width shrinks to 4.
  left = std::max(0, left);
  return QRect(left, top, width() - 7 - (show_frame_ && (bevel_edges_ & beRight) ? 1 : 0) - left, arrow.height());
}

void TZqCombobox::PaintBuffer(QImage* buffer) {
  try {
    const int w = width();
    const int h = height();
    const bool enabled = isEnabled();
    buffer->fill(enabled ? ColorValue() : color_disabled_.Color());
    const QFont& text_font = enabled ? font() : font_disabled_;
    const QColor& text_colour = enabled ? FontColorValue() : font_disabled_color_.Color();
    const QSize arrow = ArrowSize();
    QString shown = text_;
    shown.replace(QLatin1String("&"), QLatin1String("&&"));  // an ampersand is shown, not a mnemonic
    const int th = TextHeight(text_font, shown);
    // Centres by the measured height: in a field 34 high, a text 18 high starts at y 8. The right
    // limit keeps the text off the arrow.
    style::TRect text_rect{text_indent_, (h - th) / 2, w - arrow.width() - 3, h - 1};
    DrawText(buffer, text_font, text_colour, shown, &text_rect, DT_LEFT | DT_TOP);

    if (style_ != TComboBoxStyle::csSimple) {
      // Disabled wins over pressed, and pressed over hover. The arrow's hover follows hover_, the
      // pointer over the arrow itself, while the frame below uses mouse_on_control_, the pointer
      // anywhere over the control.
      const int which = !enabled ? kArrowDisabled : mouse_down_ ? kArrowClick : hover_ ? kArrowHover : kArrowNormal;
      const QImage& picture = ArrowPicture(which);
      if (!picture.isNull()) {
        QPainter painter(buffer);
        style::SmoothPicturesWhenScaled(&painter);
        painter.drawImage(ArrowRect(), picture);
      }
    }

    if (show_frame_) {
      const style::TStoredColor& pen = !enabled            ? border_color_disabled_
                                       : mouse_down_       ? border_color_click_
                                       : mouse_on_control_ ? border_color_hover_
                                                           : border_color_;
      {
        // This painter ends with its block, before SmoothPixel works on the same image. The edges
        // leave out the corner pixels: at width 145 the top line covers x 1 to 143.
        QPainter painter(buffer);
        const QColor& c = pen.Color();
        if (bevel_edges_ & beLeft) painter.fillRect(QRect(0, 1, 1, h - 2), c);
        if (bevel_edges_ & beRight) painter.fillRect(QRect(w - 1, 1, 1, h - 2), c);
        if (bevel_edges_ & beTop) painter.fillRect(QRect(1, 0, w - 2, 1), c);
        if (bevel_edges_ & beBottom) painter.fillRect(QRect(1, h - 1, w - 2, 1), c);
      }
      for (const QPoint& p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(1, 1),
                              QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)})
        style::SmoothPixel(buffer, p, w, h);
      // Drawn only while the control itself has the focus, so not while the inner edit holds it.
      // At width 145 with an 8 pixel arrow the right limit is 128, just before the arrow at 129.
      if (hasFocus()) DrawFocusRect(buffer, style::TRect{2, 2, w - arrow.width() - 9, h - 2}.ToQRect());
    }
  } catch (...) {
    // A failed paint leaves what was drawn so far.
  }
}

void TZqCombobox::AccessibleState(QAccessible::State* state) const {
  state->expandable = true;
  state->expanded = form_ != nullptr;
  state->collapsed = form_ == nullptr;
  state->hasPopup = true;
  state->editable = IsEditable();
}

// --- mouse ---------------------------------------------------------------------------

void TZqCombobox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) {
    TOwnerDrawControl::mousePressEvent(event);
    return;
  }
  if (focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
  bool refused = false;
  const QPoint pos = event->position().toPoint();
  if (style_ != TComboBoxStyle::csSimple && ArrowRect().contains(pos)) {
    // A repeated press while the arrow is already held down neither closes nor reopens the list.
    if (!mouse_down_) {
      mouse_down_ = true;
      if (form_)
        CloseUpIt();
      else
        refused = !DropDownIt();
    }
  } else if (!IsEditable()) {
    if (form_)
      CloseUpIt();
    else
      refused = !DropDownIt();
  } else {
    ShowInnerEdit();
  }
  update();
  // After a refused opening the base class does not get to see the press.
  if (!refused) TOwnerDrawControl::mousePressEvent(event);
}

void TZqCombobox::mouseMoveEvent(QMouseEvent* event) {
  const bool over_arrow = style_ != TComboBoxStyle::csSimple && ArrowRect().contains(event->position().toPoint());
  if (over_arrow && !hover_) {
    hover_ = true;
    // Sliding onto the arrow with the left button held shows it pressed, but does not open the
    // list.
    if (event->buttons() & Qt::LeftButton) mouse_down_ = true;
    update();
  } else if (!over_arrow && hover_) {
    hover_ = false;
    update();
  }
  TOwnerDrawControl::mouseMoveEvent(event);
}

void TZqCombobox::mouseReleaseEvent(QMouseEvent* event) {
  TOwnerDrawControl::mouseReleaseEvent(event);
  mouse_down_ = false;
  update();
}

void TZqCombobox::MouseEnter() {
  mouse_on_control_ = true;
  update();
  if (on_mouse_enter_) on_mouse_enter_(this);
}

void TZqCombobox::MouseLeave() {
  mouse_on_control_ = false;
  hover_ = false;
  mouse_down_ = false;
  update();
  if (on_mouse_leave_) on_mouse_leave_(this);
}

// --- keys, focus, inner edit ---------------------------------------------------------

bool TZqCombobox::HandleKey(QKeyEvent* event) {
  const int key = event->key();
  // The keypad flag is dropped because some platforms, macOS among them, set it for the ordinary
  // arrow keys too.
  const auto mods = event->modifiers() & ~Qt::KeypadModifier;
  const bool step = (key == Qt::Key_Down || key == Qt::Key_Up) && mods == Qt::NoModifier;
  const bool open = key == Qt::Key_Down && mods == Qt::AltModifier;
  if (!step && !open) return false;
  if (!AskChanging()) return true;  // refused: the key is ignored
  if (open) {
    DropDownIt();
    return true;
  }
  // Up at the first entry leaves no entry chosen, with an empty text.
  SetItemIndex(key == Qt::Key_Down ? item_index_ + 1 : item_index_ - 1);
  // Runs even when the index was already at its limit, for instance for Down on the last entry.
  DoOnSelect();
  if (edit_->isVisible()) edit_->selectAll();
  return true;
}

void TZqCombobox::keyPressEvent(QKeyEvent* event) {
  if (HandleKey(event)) return;
  TOwnerDrawControl::keyPressEvent(event);
}

bool TZqCombobox::eventFilter(QObject* watched, QEvent* event) {
  // While the inner edit has the focus, keys go to it and not to keyPressEvent; this filter lets
  // Up, Down and Alt+Down work there as well.
  if (watched == edit_ && event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event))) return true;
  return TOwnerDrawControl::eventFilter(watched, event);
}

bool TZqCombobox::event(QEvent* event) {
  if (event->type() == ComboChoiceEvent()) {
    TakeListChoice();
    return true;
  }
  return TOwnerDrawControl::event(event);
}

void TZqCombobox::focusInEvent(QFocusEvent* event) {
  TOwnerDrawControl::focusInEvent(event);
  // Focus that comes back because a popup closed does not bring up the inner edit.
  if (IsEditable() && event->reason() != Qt::PopupFocusReason) ShowInnerEdit();
  update();
}

void TZqCombobox::focusOutEvent(QFocusEvent* event) {
  TOwnerDrawControl::focusOutEvent(event);
  update();
}

void TZqCombobox::FocusLeft() {
  HideInnerEdit();
  if (on_exit_) on_exit_(this);
  // Coming back to the control starts a new cycle, in which the first opening asks the handler
  // again.
  change_allowed_ = false;
}

void TZqCombobox::PlaceInnerEdit() {
  // Resizing and font changes lead here and can come before the constructor has created the edit.
  if (edit_ == nullptr) return;
  const int eh = TextHeight(font(), QStringLiteral("Ag"));
  // At width 145 with the arrow at 129 and an indent of 11, the edit is 116 wide; in a very narrow
  // control it stops at 0 instead of going negative.
  const int ew = std::max(0, ArrowRect().left() - text_indent_ - 2);
  edit_->setGeometry(text_indent_, (height() - eh) / 2, ew, eh);
}

void TZqCombobox::ShowInnerEdit() {
  if (!IsEditable()) return;
  PlaceInnerEdit();
  edit_->show();
  // This takes the focus from the control itself, which the focusChanged handler counts as still
  // being inside, so FocusLeft does not run.
  edit_->setFocus(Qt::OtherFocusReason);
}

void TZqCombobox::HideInnerEdit() {
  if (edit_ != nullptr && edit_->isVisible()) edit_->hide();
}

}  // namespace tolvex::controls
