// The combo box's drop-down window and its owner-drawn list. The window is a Qt popup:
// it takes the keyboard and the mouse while open and closes on a press outside it,
// which is how the original's "deactivated" rule becomes Qt behaviour.
#pragma once

#include "ui/controls/combobox.h"
#include "ui/controls/style/windows_color.h"

#include <QEvent>
#include <QFont>
#include <QListWidget>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

namespace tolvex::controls {

// The event the list posts to its combo box when the user picked an entry (a release of
// the mouse in the list, or Enter).
QEvent::Type ComboChoiceEvent();

// Draws the entries as the combo box's colours say, without a focus rectangle.
class TComboItemDelegate : public QStyledItemDelegate {
 public:
  explicit TComboItemDelegate(const TZqCombobox* combo, QObject* parent = nullptr)
      : QStyledItemDelegate(parent), combo_(combo) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const TZqCombobox* combo_;
};

// The list: fixed item height, no frame, no focus rectangle; the mouse selects the entry
// under it; a release or Enter posts the choice to the combo box, Escape closes the list.
class TNoFocusRectListBox : public QListWidget {
  Q_OBJECT

 public:
  TNoFocusRectListBox(TZqCombobox* combo, QWidget* parent);
  int ItemHeight() const;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void PostChoice();
  QPointer<TZqCombobox> combo_;
};

class TDropDownForm : public QWidget {
  Q_OBJECT

 public:
  // Filled from the combo box: its items, selection, colours and fonts. The window has
  // no parent (it is a top-level popup); the combo box owns it.
  explicit TDropDownForm(TZqCombobox* owner_combo);

  TNoFocusRectListBox* ListBox() const { return list_box_; }
  TZqCombobox* OwnerCombo() const { return owner_combo_; }
  // Item height x min(DropDownCount, item count) + 4.
  int WantedHeight() const;
  // Takes the combo box's items and selection again (after sorting or clearing).
  void Refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<TZqCombobox> owner_combo_;
  TNoFocusRectListBox* list_box_;
};

}  // namespace tolvex::controls
