/*
 * Registers one row that mixes a label, nested panels, a shape and a picture from the built-in
 * resources. The panel sample is nested three deep, with the margins between the levels letting
 * the outer colours show as borders. The widgets are created when the stored lambda is called with
 * a host.
 */
#include "gallery.h"
#include "ui/controls/fonts.h"
#include "ui/controls/image_view.h"
#include "ui/controls/label.h"
#include "ui/controls/panel.h"
#include "ui/controls/shape.h"
#include "ui/controls/style/builtin_resources.h"

namespace tolvex::gallery {
namespace {

using controls::TAlign;

const bool kLabels = RegisterSection(60, "Label, panel,\nshape, picture", [](QWidget* host) {
  auto* label = new controls::TLabel(host);
  label->setFont(controls::FontFromHeight(QStringLiteral("Segoe UI"), -15, true));
  label->SetFontColor(2960685);
  label->SetCaption("We need your help to fix this");

  auto* frame = new controls::TPanel(host);
  frame->resize(260, 90);
  frame->SetColor(5855577);
  // A margin of one pixel keeps the client panel off the edge, so the frame's own colour remains
  // as a thin outline.
  frame->AlignLayout()->setContentsMargins(1, 1, 1, 1);
  auto* background = new controls::TPanel;
  background->SetColor(13010179);
  frame->AddAligned(background, TAlign::alClient);
  auto* body = new controls::TPanel;
  body->SetColor(style::RgbToWindows(0xFFFFFF));
  // Four pixels are left free above and below, where the background panel's colour shows as two
  // bands.
  background->AddAligned(body, TAlign::alClient, QMargins(0, 4, 0, 4));
  auto* text = new controls::TLabel;
  text->setFont(controls::FontFromHeight(QStringLiteral("Segoe UI"), -12));
  text->SetFontColor(7039851);
  text->SetAutoSize(false);
  text->resize(10, 20);
  text->SetCaption("Panels aligned with margins");
  body->AddAligned(text, TAlign::alTop, QMargins(12, 10, 12, 0));
  auto* shape = new controls::TShape(host);
  shape->resize(120, 60);
  shape->SetPenColor(12557695);
  auto* picture = new controls::TImage(host);
  picture->SetAutoSize(true);
  picture->SetPicture(QImage(style::FindRawDataResource(QStringLiteral("IMGSTOP"))));
  // The panel sample activates its layout in the prepare step, so that the aligned background
  // panel has its geometry before the grab.
  return QList<TSample>{{"label", label},
                        {"frame, background, body panels", frame, [](QWidget* w) { w->layout()->activate(); }},
                        {"shape (TShape)", shape},
                        {"picture (TImage)", picture}};
});

}  // namespace
}  // namespace tolvex::gallery
