/*
 * Adds the combo box row to the gallery through a registration call that initialises a
 * namespace-scope constant. The stored lambda runs later, when a host widget is passed in, and
 * builds the samples from one helper that fills in the same five items. The last sample is a
 * container holding a control and a label, and its prepare step opens the list, copies a picture
 * of it into the label and closes it again.
 */
#include "gallery.h"
#include "ui/controls/combobox.h"
#include "ui/controls/drop_down_form.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tolvex::gallery {
namespace {

using controls::TZqCombobox;

TZqCombobox* Combo(QWidget* host, int index) {
  auto* combo = new TZqCombobox(host);
  combo->SetItems({QStringLiteral("English"), QStringLiteral("Deutsch"), QStringLiteral("Français"),
                   QStringLiteral("Italiano"), QStringLiteral("Rock & Roll")});
  combo->SetItemIndex(index);
  return combo;
}

const bool kCombos = RegisterSection(45, "Combo box\n(TZqCombobox)", [](QWidget* host) {
  TZqCombobox* hover = Combo(host, 1);
  TZqCombobox* disabled = Combo(host, 2);
  disabled->setEnabled(false);
  TZqCombobox* editable = Combo(host, 0);
  editable->SetStyle(controls::TComboBoxStyle::csDropDown);
  // The open list is a window of its own: show the control with a picture of it below.
  auto* open = new QWidget(host);
  // The top 34 pixels are for the control and the 110 below for the list picture; a taller picture
  // is clipped by this container when it is grabbed.
  open->resize(145, 34 + 110);
  TZqCombobox* opened = Combo(open, 3);
  auto* list_picture = new QLabel(open);
  list_picture->move(0, 34);
  return QList<TSample>{{"normal", Combo(host, 0)},
                        {"hover", hover, [](QWidget* w) { Hover(w); }},
                        {"disabled", disabled},
                        {"editable", editable},
                        {"open list", open, [opened, list_picture](QWidget*) {
                           opened->DropDownIt();
                           if (controls::TDropDownForm* form = opened->DropDownForm()) {
                             auto* list = form->ListBox();
                             list->setCurrentRow(4);
                             // The pixmap is a copy, so the label keeps showing the list after it
                             // is closed below.
                             list_picture->setPixmap(form->grab());
                             list_picture->resize(form->size());
                           }
                           opened->CloseUpIt();
                         }}};
});

}  // namespace
}  // namespace tolvex::gallery
