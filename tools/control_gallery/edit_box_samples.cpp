/*
 * Registers the edit box row: one helper gives the four samples a common font and size, and the
 * stored lambda then puts them into placeholder, filled, numeric and disabled states.
 */
#include "gallery.h"
#include "ui/controls/edit_box.h"
#include "ui/controls/fonts.h"

namespace tolvex::gallery {
namespace {

using controls::TNorvaEdit;

TNorvaEdit* Edit(QWidget* host) {
  auto* edit = new TNorvaEdit(host);
  edit->setFont(controls::FontFromHeight(QStringLiteral("Segoe UI"), -13));
  edit->resize(220, 34);
  return edit;
}

const bool kEdits = RegisterSection(30, "Edit box\n(TNorvaEdit)", [](QWidget* host) {
  TNorvaEdit* placeholder = Edit(host);
  placeholder->SetInlineText("name@example.org");
  placeholder->SetInlineFontColor(style::RgbToWindows(0xA6A6A6));
  TNorvaEdit* text = Edit(host);
  text->SetText("someone@example.org");
  TNorvaEdit* numbers = Edit(host);
  numbers->SetNumbersOnly(true);
  numbers->SetMaxValue(86400);
  numbers->SetMinValue(1);
  // Set after both limits and deliberately above the maximum, 90000 against 86400, so the sample
  // shows what the control makes of an out-of-range number.
  numbers->SetText("90000");
  TNorvaEdit* disabled = Edit(host);
  disabled->SetText("disabled");
  disabled->setEnabled(false);
  return QList<TSample>{
      {"placeholder", placeholder}, {"text", text}, {"numbers only (max 86400)", numbers}, {"disabled", disabled}};
});

}  // namespace
}  // namespace tolvex::gallery
