// The dialog action: the report dialog, run modally on the widget application.
#include "app/application_object.h"
#include "app/display_probe.h"
#include "app/events_container.h"
#include "app/run_from_command_line.h"
#include "app/session_end.h"
#include "host/log.h"
#include "ui/controls/accessible_parts.h"
#include "ui/controls/fonts.h"
#include "ui/forms/dump_options_form.h"
#include "ui/forms/report_send_handlers.h"

#include <QApplication>

#include <memory>

namespace tolvex::app {

void ShowReportDialog(report::TReportData& report) {
  const TDisplayProbe display = ProbeDisplay();
  if (!display.usable) {
    // Without the dialog the user never agreed to a report: nothing is sent.
    host::LogTraceFmt("ShowReportDialog: no display to open (%s); no report is sent", {display.reason.toStdString()});
    return;
  }
  SwitchToWidgetApplication(display.platform.toLocal8Bit().constData());
  // Qt's accessibility bridge waits for its session-bus connection as it starts (the first
  // control would start it otherwise): meanwhile fontconfig reads its files and the
  // design's fonts are registered on a pool thread, which the font set-up then waits for.
  controls::PrepareFonts();
  controls::StartAccessibilityBridge();
  controls::InstallFontSubstitutions();
  // Windows that set no font of their own (an edit box's context menu) use the design's
  // system font, Segoe UI 9 pt. The text boxes, made before their parents give them the
  // form's fonts, then lay out their empty documents in a face the form loads anyway
  // rather than in Qt's default one.
  QApplication::setFont(controls::FontFromPoints(QStringLiteral("Segoe UI"), 9));
  try {
    auto dialog = std::make_unique<forms::TfrmDumpOptions>(nullptr);
    dialog->SetOnReportSendRequest(forms::ReportSendRequestEvent(EventsContainer()));
    dialog->SetOnSetDefaultLocals(forms::SetDefaultLocalsEvent(EventsContainer()));
    dialog->SetReportData(&report);
    const TSessionEndWatch session_end(dialog.get(), report.ProcessID);
    dialog->ShowModal();
  } catch (...) {
    host::LogCurrentException("ShowReportDialog");
  }
}

}  // namespace tolvex::app
