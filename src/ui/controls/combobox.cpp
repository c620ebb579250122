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
#include <numeric>

namespace tolvex::controls {

namespace {

enum { kArrowNormal, kArrowHover, kArrowClick, kArrowDisabled };

// The four arrow pictures, loaded once from the built-in resources (a failed load leaves
// a null picture and nothing is drawn).
const QImage& ArrowPicture(int which) {
  static const QImage pictures[4] = {
      QImage(style::FindRawDataResource(QStringLiteral("COMBOBUTTON"))),
      QImage(style::FindRawDataResource(QStringLiteral("COMBOBUTTONHOVER"))),
      QImage(style::FindRawDataResource(QStringLiteral("COMBOBUTTONCLICK"))),
      QImage(style::FindRawDataResource(QStringLiteral("COMBOBUTTONDISABLED"))),
  };
  return pictures[which];
}

QSize ArrowSize() {
  const QImage& normal = ArrowPicture(kArrowNormal);
  return normal.isNull() ? QSize(8, 10) : normal.size();
}

int TextHeight(const QFont& font, const QString& text) {
  style::TRect r{0, 0, 0, 0};
  MeasureRect(font, text.isEmpty() ? QStringLiteral("Ag") : text, &r, DT_CALCRECT);
  return r.Height();
}

}  // namespace

TZqCombobox::TZqCombobox(QWidget* parent)
    : TOwnerDrawControl(parent),
      FBorderColor(style::RgbToWindows(0x0385C6)),
      FColorDisabled(style::ThemeColor(8)),
      FFontDisabled(FontFromHeight(QStringLiteral("Segoe UI"), -13)),
      font_disabled_color_(style::RgbToWindows(0x6E6E6E)),
      FBorderColorDisabled(style::RgbToWindows(0xCBE8F9)),
      FListColor(style::ThemeColor(7)),
      FFontList(FontFromHeight(QStringLiteral("Segoe UI"), -11)),
      list_font_color_(style::RgbToWindows(0x000000)),
      FListSelectionTextColor(style::ThemeColor(10)),
      FListSelectionColor(style::ThemeColor(9)),
      FBorderColorHover(style::RgbToWindows(0x04A9FB)),
      FBorderColorClick(style::RgbToWindows(0x026597)) {
  resize(145, 34);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  FEdit = new QLineEdit(this);
  FEdit->setObjectName(QStringLiteral("FEdit"));
  FEdit->setFrame(false);
  FEdit->hide();
  FEdit->installEventFilter(this);
  connect(FEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!IsEditable()) return;
    FText = text;
    FItemIndex = -1;
    DoOnChange();
  });
  setFont(FontFromHeight(QStringLiteral("Segoe UI"), -13));
  SetColor(style::ThemeColor(7));
  SetFontColor(style::RgbToWindows(0x0385C6));
  // Leaving the control (its inner edit and list included) and the application losing
  // the activation close what is open.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old_focus, QWidget* now) {
    auto ours = [this](QWidget* w) {
      return w != nullptr && (w == this || w == FEdit || (FForm != nullptr && FForm->isAncestorOf(w)));
    };
    if (ours(old_focus) && !ours(now) && now != nullptr) FocusLeft();
  });
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) return;
    CloseUpIt();
    HideInnerEdit();
  });
}

TZqCombobox::~TZqCombobox() {
  if (FForm != nullptr) {
    TDropDownForm* form = FForm;
    FForm = nullptr;
    form->hide();
    form->deleteLater();  // released when its pending events are done
  }
}

// --- properties ----------------------------------------------------------------------

void TZqCombobox::SetStyle(TComboBoxStyle style) {
  FStyle = style;
  if (!IsEditable()) HideInnerEdit();
  update();
}

void TZqCombobox::SetColour(style::TColor* field, style::TColor value) {
  if (*field == value) return;
  *field = value;
  if (FForm) FForm->Refresh();
  update();
}

void TZqCombobox::SetColor(style::TColor color) {
  TOwnerDrawControl::SetColor(color);
  QPalette p = FEdit->palette();
  p.setColor(QPalette::Base, style::FromWindowsColor(color));
  FEdit->setPalette(p);
}

void TZqCombobox::SetFontColor(style::TColor color) {
  TOwnerDrawControl::SetFontColor(color);
  QPalette p = FEdit->palette();
  p.setColor(QPalette::Text, style::FromWindowsColor(color));
  FEdit->setPalette(p);
}

void TZqCombobox::SetFontDisabled(const QFont& font) {
  FFontDisabled = font;
  update();
}

void TZqCombobox::SetFontList(const QFont& font) {
  FFontList = font;
  if (FForm) FForm->Refresh();
}

void TZqCombobox::SetTextIndent(int indent) {
  FTextIndent = indent;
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
  if (FEdit != nullptr) FEdit->setFont(font());
  PlaceInnerEdit();
  update();
}

void TZqCombobox::resizeEvent(QResizeEvent* event) {
  TOwnerDrawControl::resizeEvent(event);
  PlaceInnerEdit();
}

// --- items and text ------------------------------------------------------------------

void TZqCombobox::SetTextSilently(const QString& text) {
  FText = text;
  const QSignalBlocker block(FEdit);
  FEdit->setText(text);
  NotifyAccessibleChange(QAccessible::NameChanged);
}

void TZqCombobox::SetText(const QString& text) {
  SetTextSilently(text);
  DoOnChange();
  update();
}

void TZqCombobox::UpdateText() {
  if (FItemIndex == -1)
    SetTextSilently(QString());
  else if (FItemIndex >= 0 && FItemIndex < FItems.size())
    SetTextSilently(FItems[FItemIndex]);
  update();
}

void TZqCombobox::SetItemIndex(int index) {
  FItemIndex = std::clamp(index, -1, static_cast<int>(FItems.size()) - 1);
  if (FForm) FForm->Refresh();
  UpdateText();
}

void TZqCombobox::SetItems(const QStringList& items) {
  FItems = items;
  objects_.assign(items.size(), nullptr);
  if (sorted_) SetSorted(true);
  if (FItemIndex >= FItems.size()) FItemIndex = -1;
  if (FForm) FForm->Refresh();
}

void TZqCombobox::AddItem(const QString& text, const void* object) {
  int at = static_cast<int>(FItems.size());
  if (sorted_) {
    at = 0;
    while (at < FItems.size() && FItems[at].compare(text, Qt::CaseInsensitive) <= 0) ++at;
    if (FItemIndex >= at) ++FItemIndex;
  }
  FItems.insert(at, text);
  objects_.insert(objects_.begin() + at, object);
  if (FForm) FForm->Refresh();
}

const void* TZqCombobox::ItemObject(int index) const {
  return index >= 0 && index < static_cast<int>(objects_.size()) ? objects_[index] : nullptr;
}

void TZqCombobox::Clear() {
  FItems.clear();
  objects_.clear();
  FItemIndex = -1;
  UpdateText();
  if (FForm) {
    FForm->Refresh();
    AdjustDropDownFormPosition();
  }
}

void TZqCombobox::SetSorted(bool sorted) {
  sorted_ = sorted;
  if (!sorted) return;
  const bool had = FItemIndex >= 0 && FItemIndex < FItems.size();
  const QString text = had ? FItems[FItemIndex] : QString();
  const void* object = had ? objects_[FItemIndex] : nullptr;
  std::vector<int> order(FItems.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return FItems[a].compare(FItems[b], Qt::CaseInsensitive) < 0; });
  QStringList items;
  std::vector<const void*> objects;
  for (int i : order) {
    items.push_back(FItems[i]);
    objects.push_back(objects_[i]);
  }
  FItems = items;
  objects_ = objects;
  if (had) {
    FItemIndex = -1;
    for (int i = 0; i < FItems.size(); ++i) {
      if (FItems[i] == text && objects_[i] == object) {
        FItemIndex = i;
        break;
      }
    }
  }
  if (FForm) FForm->Refresh();
  update();
}

void TZqCombobox::DoOnChange() {
  if (FOnChange) FOnChange(this);
}

void TZqCombobox::DoOnSelect() {
  if (FOnSelect) FOnSelect(this);
}

bool TZqCombobox::AskChanging() {
  bool allowed = true;
  if (FOnChanging) FOnChanging(this, allowed);
  return allowed;
}

// --- the drop-down window ------------------------------------------------------------

bool TZqCombobox::DropDownIt() {
  bool allowed = true;
  if (!FChangeAllowed && FOnChanging) FOnChanging(this, allowed);
  CloseUpIt();
  if (!allowed) {
    HideInnerEdit();
    FMouseDown = false;
    update();
    return false;
  }
  FChangeAllowed = true;
  FForm = new TDropDownForm(this);
  AdjustDropDownFormPosition();
  // A popup window takes the keyboard and the mouse while it is open; the original's
  // foreground switch and its simulated click into the new window are not needed.
  FForm->show();
  FForm->raise();
  FForm->ListBox()->setFocus(Qt::PopupFocusReason);
  NotifyAccessibleChange(QAccessible::StateChanged);
  if (FOnDropDown) FOnDropDown(this);
  return true;
}

void TZqCombobox::CloseUpIt() {
  if (FForm == nullptr) return;
  TDropDownForm* form = FForm;
  FForm = nullptr;
  form->hide();
  form->deleteLater();
  NotifyAccessibleChange(QAccessible::StateChanged);
  if (FOnCloseUp) FOnCloseUp(this);
  update();
}

void TZqCombobox::FormClosed(TDropDownForm* form) {
  if (form != FForm) return;
  FForm = nullptr;
  form->deleteLater();
  FMouseDown = false;
  NotifyAccessibleChange(QAccessible::StateChanged);
  if (FOnCloseUp) FOnCloseUp(this);
  update();
}

void TZqCombobox::AdjustDropDownFormPosition() {
  if (FForm == nullptr) return;
  QScreen* where = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  const QRect work = where != nullptr ? where->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  int h = FForm->WantedHeight();
  int top = origin.y() + height();
  if (h > work.height() + 1) {
    h = work.height();
    top = work.top();
  } else if (top + h > work.bottom() + 1) {
    top = std::max(origin.y() - h, work.top());  // no room below: above the control
  }
  FForm->setGeometry(origin.x(), top, width(), h);
}

void TZqCombobox::TakeListChoice() {
  if (FForm != nullptr) {
    const QList<QListWidgetItem*> chosen = FForm->ListBox()->selectedItems();
    const int row = chosen.isEmpty() ? -1 : FForm->ListBox()->row(chosen.front());
    if (row >= 0 && row < FItems.size()) {
      FItemIndex = row;
      SetTextSilently(FItems[row]);
      DoOnChange();
      DoOnSelect();
    }
  }
  CloseUpIt();
  update();
  FChangeAllowed = false;
}

bool TZqCombobox::OpensListAt(const QPoint& global_pos) const {
  const QPoint local = mapFromGlobal(global_pos);
  if (!rect().contains(local)) return false;
  switch (FStyle) {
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
  if (FStyle == TComboBoxStyle::csSimple) return QRect(width() - 1, top, 0, arrow.height());
  int left = width() - arrow.width() - 7;
  if (show_frame_ && (bevel_edges_ & beRight)) left -= 1;
  left = std::max(0, left);
  return QRect(left, top, width() - 7 - (show_frame_ && (bevel_edges_ & beRight) ? 1 : 0) - left, arrow.height());
}

void TZqCombobox::PaintBuffer(QImage* buffer) {
  try {
    const int w = width();
    const int h = height();
    const bool enabled = isEnabled();
    buffer->fill(style::FromWindowsColor(enabled ? Color() : FColorDisabled));
    const QFont& text_font = enabled ? font() : FFontDisabled;
    const style::TColor text_colour = enabled ? FontColor() : font_disabled_color_;
    const QSize arrow = ArrowSize();
    QString shown = FText;
    shown.replace(QLatin1String("&"), QLatin1String("&&"));  // an ampersand is shown, not a mnemonic
    const int th = TextHeight(text_font, shown);
    style::TRect text_rect{FTextIndent, (h - th) / 2, w - arrow.width() - 3, h - 1};
    DrawText(buffer, text_font, style::FromWindowsColor(text_colour), shown, &text_rect, DT_LEFT | DT_TOP);

    if (FStyle != TComboBoxStyle::csSimple) {
      const int which = !enabled ? kArrowDisabled : FMouseDown ? kArrowClick : FHover ? kArrowHover : kArrowNormal;
      const QImage& picture = ArrowPicture(which);
      if (!picture.isNull()) {
        QPainter painter(buffer);
        painter.drawImage(ArrowRect(), picture);
      }
    }

    if (show_frame_) {
      const style::TColor pen = !enabled         ? FBorderColorDisabled
                                : FMouseDown     ? FBorderColorClick
                                : FMouseOnConrol ? FBorderColorHover
                                                 : FBorderColor;
      {
        QPainter painter(buffer);
        const QColor c = style::FromWindowsColor(pen);
        if (bevel_edges_ & beLeft) painter.fillRect(QRect(0, 1, 1, h - 2), c);
        if (bevel_edges_ & beRight) painter.fillRect(QRect(w - 1, 1, 1, h - 2), c);
        if (bevel_edges_ & beTop) painter.fillRect(QRect(1, 0, w - 2, 1), c);
        if (bevel_edges_ & beBottom) painter.fillRect(QRect(1, h - 1, w - 2, 1), c);
      }
      for (const QPoint& p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(1, 1),
                              QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)})
        style::SmoothPixel(buffer, p, w, h);
      if (hasFocus()) DrawFocusRect(buffer, style::TRect{2, 2, w - arrow.width() - 9, h - 2}.ToQRect());
    }
  } catch (...) {
    // A failed paint leaves what was drawn so far.
  }
}

void TZqCombobox::AccessibleState(QAccessible::State* state) const {
  state->expandable = true;
  state->expanded = FForm != nullptr;
  state->collapsed = FForm == nullptr;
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
  if (FStyle != TComboBoxStyle::csSimple && ArrowRect().contains(pos)) {
    if (!FMouseDown) {
      FMouseDown = true;
      if (FForm)
        CloseUpIt();
      else
        refused = !DropDownIt();
    }
  } else if (!IsEditable()) {
    if (FForm)
      CloseUpIt();
    else
      refused = !DropDownIt();
  } else {
    ShowInnerEdit();
  }
  update();
  if (!refused) TOwnerDrawControl::mousePressEvent(event);
}

void TZqCombobox::mouseMoveEvent(QMouseEvent* event) {
  const bool over_arrow = FStyle != TComboBoxStyle::csSimple && ArrowRect().contains(event->position().toPoint());
  if (over_arrow && !FHover) {
    FHover = true;
    if (event->buttons() & Qt::LeftButton) FMouseDown = true;
    update();
  } else if (!over_arrow && FHover) {
    FHover = false;
    update();
  }
  TOwnerDrawControl::mouseMoveEvent(event);
}

void TZqCombobox::mouseReleaseEvent(QMouseEvent* event) {
  TOwnerDrawControl::mouseReleaseEvent(event);
  FMouseDown = false;
  update();
}

void TZqCombobox::MouseEnter() {
  FMouseOnConrol = true;
  update();
  if (FOnMouseEnter) FOnMouseEnter(this);
}

void TZqCombobox::MouseLeave() {
  FMouseOnConrol = false;
  FHover = false;
  FMouseDown = false;
  update();
  if (FOnMouseLeave) FOnMouseLeave(this);
}

// --- keys, focus, inner edit ---------------------------------------------------------

bool TZqCombobox::HandleKey(QKeyEvent* event) {
  const int key = event->key();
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
  SetItemIndex(key == Qt::Key_Down ? FItemIndex + 1 : FItemIndex - 1);
  DoOnSelect();
  if (FEdit->isVisible()) FEdit->selectAll();
  return true;
}

void TZqCombobox::keyPressEvent(QKeyEvent* event) {
  if (HandleKey(event)) return;
  TOwnerDrawControl::keyPressEvent(event);
}

bool TZqCombobox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FEdit && event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event))) return true;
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
  if (IsEditable() && event->reason() != Qt::PopupFocusReason) ShowInnerEdit();
  update();
}

void TZqCombobox::focusOutEvent(QFocusEvent* event) {
  TOwnerDrawControl::focusOutEvent(event);
  update();
}

void TZqCombobox::FocusLeft() {
  HideInnerEdit();
  if (FOnExit) FOnExit(this);
  FChangeAllowed = false;
}

void TZqCombobox::PlaceInnerEdit() {
  if (FEdit == nullptr) return;
  const int eh = TextHeight(font(), QStringLiteral("Ag"));
  const int ew = std::max(0, ArrowRect().left() - FTextIndent - 2);
  FEdit->setGeometry(FTextIndent, (height() - eh) / 2, ew, eh);
}

void TZqCombobox::ShowInnerEdit() {
  if (!IsEditable()) return;
  PlaceInnerEdit();
  FEdit->show();
  FEdit->setFocus(Qt::OtherFocusReason);
}

void TZqCombobox::HideInnerEdit() {
  if (FEdit != nullptr && FEdit->isVisible()) FEdit->hide();
}

}  // namespace tolvex::controls
