/*
 * Builds the check box sections of the gallery: a grid of each kind in its checked and visual
 * states, plus one wrapped caption. The sections register themselves, and their callbacks create
 * the widgets on the host they are given.
 */
#include "gallery.h"
#include "ui/controls/check_box.h"

namespace tolvex::gallery {
namespace {

using controls::TKvCheckbox;
using controls::TKvCheckBoxType;

// Gives eight samples, the four unchecked states first. Disabled is set at once, while hover and
// pressed are left to the callback, which captures state by value because the loop has ended when
// it runs.
QList<TSample> Row(QWidget* host, TKvCheckBoxType type) {
  QList<TSample> samples;
  for (bool checked : {false, true}) {
    for (int state = 0; state < 4; ++state) {
      auto* box = new TKvCheckbox(host);
      box->SetButtonType(type);
      box->SetCaption(checked ? "Checked" : "Unchecked");
      box->resize(box->width(), 19);
      box->SetChecked(checked);
      if (state == 3) box->setEnabled(false);
      static const char* const kStates[] = {"normal", "hover", "pressed", "disabled"};
      samples.append({kStates[state], box, [state](QWidget* w) {
                        w->grab();  // the active area comes from a first paint
                        if (state == 1) Hover(w);
                        if (state == 2) Press(w);
                      }});
    }
  }
  return samples;
}

// The constant exists so that its initialiser makes the registration call during static
// initialisation.
const bool kNormal = RegisterSection(40, "Check box\n(TKvCheckbox)", [](QWidget* host) {
  QList<TSample> samples = Row(host, TKvCheckBoxType::cbtNormal);
  auto* wrapped = new TKvCheckbox(host);
  wrapped->SetWordWrap(true);
  wrapped->resize(150, 34);
  wrapped->SetCaption("Do not show this message again on this computer");
  samples.append({"wrapped, cut", wrapped});
  return samples;
});

const bool kMode =
    RegisterSection(41, "Check box:\nswitch kind", [](QWidget* host) { return Row(host, TKvCheckBoxType::cbtMode); });

}  // namespace
}  // namespace tolvex::gallery
