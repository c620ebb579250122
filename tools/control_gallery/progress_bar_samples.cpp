/*
 * Registers two rows of progress bars, the plain kinds at order 50 and the alert kinds at 51. Both
 * build their bars through one helper that fixes size, type and position, then adjust single
 * properties. The alert row also shows the segment pop-up as a sample of its own, embedded in the
 * host like the bars.
 */
#include "gallery.h"
#include "ui/controls/fonts.h"
#include "ui/controls/kv_hint.h"
#include "ui/controls/progress_bar.h"

#include <QThread>

namespace tolvex::gallery {
namespace {

using controls::TKvProgressBar;
using controls::TProgressBarType;

TKvProgressBar* Bar(QWidget* host, TProgressBarType type, int width, int height, int position) {
  auto* bar = new TKvProgressBar(host);
  bar->resize(width, height);
  bar->SetProgressBarType(type);
  bar->SetPosition(position);
  return bar;
}

const bool kBars = RegisterSection(50, "Progress bar\n(TKvProgressBar)", [](QWidget* host) {
  TKvProgressBar* dialog = Bar(host, TProgressBarType::ptNormal, 313, 10, 40);  // as the report dialog has it
  TKvProgressBar* text = Bar(host, TProgressBarType::ptNormal, 200, 32, 65);
  text->SetShowPosition(true);
  TKvProgressBar* smooth = Bar(host, TProgressBarType::ptNormal, 150, 10, 70);
  smooth->SetShowBorder(false);
  smooth->SetSmoothProgressEdge(true);
  TKvProgressBar* wizard = Bar(host, TProgressBarType::ptWizard, 200, 24, 50);
  TKvProgressBar* marquee = Bar(host, TProgressBarType::ptMarquee, 150, 10, 60);
  TKvProgressBar* stripes = Bar(host, TProgressBarType::ptMarqueeAuto, 150, 10, 0);
  // The stripes sample sleeps in its prepare step so that 60 ms pass before the grab. The sleep
  // blocks the thread, so no timer events are handled meanwhile.
  return QList<TSample>{
      {"report dialog, 40 %", dialog},   {"position text", text},
      {"no frame, smooth edge", smooth}, {"wizard", wizard},
      {"moving block", marquee},         {"animated stripes", stripes, [](QWidget*) { QThread::msleep(60); }}};
});

const bool kAlerts = RegisterSection(51, "Progress bar:\nalert kinds", [](QWidget* host) {
  // Captures the host by reference, which holds because it is only called while the maker runs.
  // The three shares need not add up to 100: 40, 30 and 20 leave 10 over. The samples with 2, 85
  // and 3 use the same shares for two bar types, so they can be compared.
  auto alert = [&](TProgressBarType type, int excluded, int allowed, int unsure) {
    TKvProgressBar* bar = Bar(host, type, 320, 20, 30);
    bar->setFont(controls::FontFromHeight(QStringLiteral("Segoe UI"), -11, true));
    bar->SetFontColor(style::RgbToWindows(0x2D2D2D));
    bar->SetProcExcluded(excluded);
    bar->SetProcAllowed(allowed);
    bar->SetProcUnsure(unsure);
    return bar;
  };
  TKvProgressBar* disabled = alert(TProgressBarType::ptAlert, 25, 25, 25);
  disabled->SetEnabled(false);
  auto* hint = new controls::TKvHint();  // the pop-up of a narrow segment, on its own
  // Clearing the window bit turns the pop-up into an ordinary child of the host instead of a
  // top-level window. The hint was created without a parent, so this call also hands its ownership
  // to the host.
  hint->setParent(host, hint->windowFlags() & ~Qt::Window);
  hint->SetHintFont(controls::FontFromHeight(QStringLiteral("Segoe UI"), -9, true), style::RgbToWindows(0x0185C6));
  hint->SetStatus(3);
  hint->SetCaption(QStringLiteral("3% Unsure"));
  hint->resize(60, 20);
  return QList<TSample>{{"alert", alert(TProgressBarType::ptAlert, 40, 30, 20)},
                        {"alert, narrow segments widened", alert(TProgressBarType::ptAlert, 2, 85, 3)},
                        {"compact alert", alert(TProgressBarType::ptTavikAlert, 2, 85, 3)},
                        {"alert switched off", disabled},
                        {"segment pop-up", hint}};
});

}  // namespace
}  // namespace tolvex::gallery
