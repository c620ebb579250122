/*
 * Shows a combo box's list in a frameless popup window. Refresh copies the items, font, background
 * colour and selection from the combo box into the list, while the row delegate asks the combo box
 * for colours and font each time it paints. A pick is not acted on here: the list posts an event
 * to the combo box, and closing the window is reported through FormClosed. The window and the list
 * hold the combo box in a QPointer, which turns null if the combo box is destroyed first.
 */
#include "ui/controls/drop_down_form.h"

#include "ui/controls/combobox.h"
#include "ui/controls/draw_text.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace tolvex::controls {

namespace {

constexpr style::TColor kFrameColour = style::RgbToWindows(0x0385C6);

int TextHeight(const QFont& font) {
  style::TRect r{0, 0, 0, 0};
  // Any non-empty single line would give the same result, the font's line height; an empty text
  // would measure 0.
  MeasureRect(font, QStringLiteral("Ag"), &r, DT_CALCRECT | DT_SINGLELINE);
  return r.Height();
}

}  // namespace

QEvent::Type ComboChoiceEvent() {
  // The static registers the type on the first call only, so the poster and the receiver compare
  // against the same value.
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// --- items ---------------------------------------------------------------------------

void TComboItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Owner drawing: the focus flag of the request is ignored, so no focus rectangle.
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  const QRect r = option.rect;
  painter->save();
  painter->fillRect(r, selected ? combo_->ListSelectionColorValue() : combo_->ListColorValue());
  const QFont font = combo_->FontList();
  // The 4 extra pixels must match sizeHint and ItemHeight, or the text would sit off-centre in its
  // row; they put the text 2 pixels below the row's top.
  const int item_height = TextHeight(font) + 4;
  const int text_height = TextHeight(font);
  painter->setFont(font);
  painter->setPen(selected ? combo_->ListSelectionTextColorValue() : combo_->ListFontColorValue());
  const int top = r.top() + (item_height - text_height) / 2;
  // QRect::right() is the last pixel inside the row, hence the + 1 for a right edge that lies just
  // outside.
  style::TRect text_rect{r.left() + 4, top, r.right() + 1, top + text_height};
  DrawText(painter, index.data(Qt::DisplayRole).toString(), &text_rect, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  painter->restore();
}

QSize TComboItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const {
  return QSize(option.rect.width(), TextHeight(combo_->FontList()) + 4);
}

// --- list ----------------------------------------------------------------------------

TNoFocusRectListBox::TNoFocusRectListBox(TZqCombobox* combo, QWidget* parent) : QListWidget(parent), combo_(combo) {
  setObjectName(QStringLiteral("FListBox"));
  setFrameShape(QFrame::NoFrame);
  // Lets the view use one row's size hint for all rows, which holds because the hint's height
  // depends on the font alone.
  setUniformItemSizes(true);
  // Without tracking, moves arrive only while a button is held and the selection could not follow
  // the pointer.
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setItemDelegate(new TComboItemDelegate(combo, this));
}

int TNoFocusRectListBox::ItemHeight() const { return TextHeight(combo_ ? combo_->FontList() : font()) + 4; }

void TNoFocusRectListBox::mouseMoveEvent(QMouseEvent* event) {
  QListWidget::mouseMoveEvent(event);
  // Over the empty area below the rows itemAt returns null and the selection stays where it was.
  if (QListWidgetItem* item = itemAt(event->position().toPoint())) setCurrentItem(item);
}

void TNoFocusRectListBox::mouseReleaseEvent(QMouseEvent* event) {
  QListWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) PostChoice();
}

void TNoFocusRectListBox::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      PostChoice();
      return;
    case Qt::Key_Escape:
      // Closes without posting a choice, so Escape picks nothing.
      if (combo_) combo_->CloseUpIt();
      return;
    case Qt::Key_Down:
    case Qt::Key_Up:
      if (selectedItems().isEmpty() && count() > 0) {  // nothing chosen yet: start at an end
        setCurrentRow(event->key() == Qt::Key_Down ? 0 : count() - 1);
        return;
      }
      QListWidget::keyPressEvent(event);
      return;
    default:
      QListWidget::keyPressEvent(event);
  }
}

void TNoFocusRectListBox::PostChoice() {
  // Posted rather than sent, so the combo box reacts after this mouse or key handler has returned
  // and not in the middle of it. The event queue owns the event, which carries no row.
  if (combo_) QCoreApplication::postEvent(combo_, new QEvent(ComboChoiceEvent()));
}

// --- window --------------------------------------------------------------------------

TDropDownForm::TDropDownForm(TZqCombobox* owner_combo)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint),
      owner_combo_(owner_combo),
      list_box_(new TNoFocusRectListBox(owner_combo, this)) {
  setObjectName(QStringLiteral("TDropDownForm"));
  // paintEvent fills the whole window, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Focus given to the window goes to the list, which is where the keys are handled.
  setFocusProxy(list_box_);
  Refresh();
  // Must follow Refresh, because the wanted height is capped by the number of rows already in the
  // list.
  resize(owner_combo->width(), WantedHeight());
}

void TDropDownForm::Refresh() {
  if (!owner_combo_) return;
  list_box_->clear();
  list_box_->addItems(owner_combo_->Items());
  list_box_->setFont(owner_combo_->FontList());
  QPalette p = list_box_->palette();
  p.setColor(QPalette::Base, owner_combo_->ListColorValue());
  list_box_->setPalette(p);
  const int index = owner_combo_->ItemIndex();
  // An index of -1 or one past the end leaves no row chosen, the case the list's Up and Down keys
  // deal with.
  if (index >= 0 && index < list_box_->count()) {
    list_box_->setCurrentRow(index);
    list_box_->scrollToItem(list_box_->item(index));
  }
}

int TDropDownForm::WantedHeight() const {
  // Any stored count works: below 1 shows no rows, and the product cannot overflow.
  const int count = owner_combo_ ? std::clamp(owner_combo_->DropDownCount(), 0, list_box_->count()) : 0;
  // With rows of 20 pixels, a DropDownCount of 8 and 5 items, the height is 20 * 5 + 4 = 104; the
  // list itself gets 102 of it after the frame.
  const qint64 height = qint64{list_box_->ItemHeight()} * count + 4;
  return static_cast<int>(std::min<qint64>(height, std::numeric_limits<int>::max()));
}

void TDropDownForm::resizeEvent(QResizeEvent* /*event*/) {
  // The list keeps 1 pixel to every edge: the window's colour shows as the frame.
  list_box_->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, height() - 2));
}

void TDropDownForm::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), style::FromWindowsColor(kFrameColour));
}

void TDropDownForm::mousePressEvent(QMouseEvent* event) {
  if (!rect().contains(event->position().toPoint())) {
    // A press outside closes the list. On the part of the combo box that opens it, the
    // press is not passed on, so that click closes the list instead of reopening it.
    if (owner_combo_ && owner_combo_->OpensListAt(event->globalPosition().toPoint()))
      setAttribute(Qt::WA_NoMouseReplay);
    close();
    return;
  }
  QWidget::mousePressEvent(event);
}

// Close events are reported from this one place, so code that wants the list gone needs only to
// call close().
void TDropDownForm::closeEvent(QCloseEvent* event) {
  event->accept();
  if (owner_combo_) owner_combo_->FormClosed(this);
}

}  // namespace tolvex::controls
