/*
 * Registers the title bar row and, right after it, the system button row. The button row loops
 * over six button types and makes a resting and a hovered sample of each, then adds two buttons
 * built under another skin. That skin is shared state, so the order of calls around those two
 * buttons matters.
 */
#include "gallery.h"
#include "ui/controls/fonts.h"
#include "ui/controls/style/theme.h"
#include "ui/controls/system_button.h"
#include "ui/controls/title_bar.h"

namespace tolvex::gallery {
namespace {

using controls::TButtonType;
using controls::TZqSystemButton;
using controls::TZqTitleBar;
using controls::TZqTitleBarStyle;

TZqTitleBar* Bar(QWidget* host, int width) {
  auto* bar = new TZqTitleBar(host);
  bar->resize(width, 39);
  bar->setFont(controls::FontFromHeight(QStringLiteral("Segoe UI"), -19));
  bar->SetFontColor(2960685);
  bar->SetCaption("Application error");
  return bar;
}

const bool kTitleBars = RegisterSection(20, "Title bar\n(TZqTitleBar)", [](QWidget* host) {
  TZqTitleBar* plain = Bar(host, 300);
  plain->SetBarStyle(TZqTitleBarStyle::tbsV9);
  plain->SetCaptionLeft(20);
  TZqTitleBar* textured = Bar(host, 300);
  textured->SetBarStyle(TZqTitleBarStyle::tbsV9);
  // Switched from tbsV9, so the sample shows the bar after a change of style.
  textured->SetBarStyle(TZqTitleBarStyle::tbsV8);
  textured->SetFontColor(style::RgbToWindows(0xFFFFFF));
  textured->SetIcon(true);
  return QList<TSample>{{"tbsV9", plain}, {"tbsV8 with icon", textured}};
});

const bool kSystemButtons = RegisterSection(21, "System button\n(TZqSystemButton)", [](QWidget* host) {
  QList<TSample> samples;
  for (TButtonType type : {TButtonType::btClose, TButtonType::btMin, TButtonType::btMax, TButtonType::btRestore,
                           TButtonType::btHelp, TButtonType::btLike}) {
    for (bool hover : {false, true}) {
      auto* b = new TZqSystemButton(host);
      b->SetButtonType(type);
      samples.append({controls::ButtonTypeName(type).toLower() + (hover ? " hover" : ""), b,
                      hover ? std::function<void(QWidget*)>(Hover) : nullptr});
    }
  }
  // Both buttons must be constructed between the two skin calls. The grabs happen only after this
  // lambda returns, so the dark look has to be taken up at construction. The name is reset so that
  // sections built later do not get the dark skin.
  style::SetThemeSkinName("darknight");
  auto* dark = new TZqSystemButton(host);
  auto* dark_hover = new TZqSystemButton(host);
  style::SetThemeSkinName(QString());
  samples.append({"darknight", dark});
  samples.append({"darknight hover", dark_hover, Hover});
  return samples;
});

}  // namespace
}  // namespace tolvex::gallery
