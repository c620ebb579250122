/*
 * Registers two neighbouring rows of flat buttons, ordered 10 and 11. Both rows rely on a helper
 * that builds a preset's normal, hover, pressed and disabled samples, and add single buttons
 * through the factory beneath it. Hover and press are not set here but attached as prepare
 * functions, which the gallery runs just before it grabs the picture.
 */
#include "gallery.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/fonts.h"

namespace tolvex::gallery {
namespace {

using controls::TZqButton;
using style::TButtonColorPreset;

TZqButton* Make(QWidget* host, TButtonColorPreset preset, const QString& caption) {
  auto* b = new TZqButton(host);
  b->setFont(controls::FontFromHeight(QStringLiteral("Segoe UI"), -13));
  b->resize(110, 34);
  b->SetColorPreset(preset);
  b->SetCaption(caption);
  return b;
}

// A separate button is built for each state, because the events sent by Hover and Press change the
// widget and nothing here undoes them. Only the first label carries the preset name; the other
// three are read as following it in the row.
QList<TSample> States(QWidget* host, TButtonColorPreset preset, const QString& name) {
  QList<TSample> samples;
  samples.append({name + " normal", Make(host, preset, "Send now")});
  samples.append({"hover", Make(host, preset, "Send now"), Hover});
  samples.append({"pressed", Make(host, preset, "Send now"), Press});
  TZqButton* disabled = Make(host, preset, "Send now");
  disabled->setEnabled(false);
  samples.append({"disabled", disabled});
  return samples;
}

const bool kButtons = RegisterSection(10, "Flat button\n(TZqButton)", [](QWidget* host) {
  QList<TSample> samples = States(host, TButtonColorPreset::bcpCustom, "custom");
  samples += States(host, TButtonColorPreset::bcpGeneral, "general");
  return samples;
});

const bool kMoreButtons = RegisterSection(11, "Flat button:\npresets, default", [](QWidget* host) {
  QList<TSample> samples = States(host, TButtonColorPreset::bcpGeneralInversed, "inversed");
  samples.append({"alternative", Make(host, TButtonColorPreset::bcpAlternative, "Yes")});
  TZqButton* def = Make(host, TButtonColorPreset::bcpGeneral, "OK");
  def->SetDefault(true);
  samples.append({"default", def});
  TZqButton* described = Make(host, TButtonColorPreset::bcpCustom, "Scan");
  described->SetDescriptionText("with a description");
  described->SetStatusText("new");
  described->SetAutoSize(controls::TButtonAutoSizeType::basAutoBoth);
  samples.append({"description, status", described});
  // The caption is meant to outgrow the 110 pixels set by Make, so the width extension becomes
  // visible.
  TZqButton* wide = Make(host, TButtonColorPreset::bcpCustom, "A caption longer than the design width");
  wide->SetAutoSize(controls::TButtonAutoSizeType::basExtendWidth);
  samples.append({"auto-size", wide});
  return samples;
});

}  // namespace
}  // namespace tolvex::gallery
