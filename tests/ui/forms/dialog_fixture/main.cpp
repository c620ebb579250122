// The real report dialog without the report pipeline, for the tests that use it as a
// person would on a real X server (xdotool, a window manager) and through a screen reader
// (AT-SPI). Arguments: the product folder (language files), then optionally the number of
// milliseconds the stand-in send takes. It prints
//   "ready <x> <y>"        once the dialog is shown (its screen position),
//   "focus <object name>"  whenever the keyboard focus moves inside the program,
//   "send <e-mail>"        when the report would be sent (the stand-in then succeeds),
//   "open <address>"       when a link is opened (no browser is started),
//   "closed"               when the dialog has closed (the program then ends with 0).
// It ends with 3 by itself after 120 seconds.
#include "report/report_data.h"
#include "ui/controls/fonts.h"
#include "ui/controls/style/product_folder.h"
#include "ui/forms/dump_options_form.h"
#include "ui/forms/send_report_thread.h"

#include <QApplication>
#include <QDesktopServices>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cstdio>

using namespace tolvex;

namespace {

// Stands for the desktop's default handler of web addresses.
class LinkOpener : public QObject {
  Q_OBJECT

 public slots:
  void Open(const QUrl& url) {
    std::printf("open %s\n", url.toString().toUtf8().constData());
    std::fflush(stdout);
  }
};

void Say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

QString NameOf(const QWidget* widget) {
  for (; widget != nullptr; widget = widget->parentWidget()) {
    if (!widget->objectName().isEmpty()) return widget->objectName();
  }
  return QStringLiteral("-");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  controls::InstallFontSubstitutions();
  if (argc > 1) style::SetProductFolder(QString::fromLocal8Bit(argv[1]) + QLatin1Char('/'));
  const int send_ms = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 0;

  report::TReportData report;
  report.ExeName = "/opt/norva/bin/scanner";
  report.ExCode = 0xC0000005u;
  QObject::connect(&app, &QApplication::focusChanged,
                   [](QWidget*, QWidget* now) { Say(QStringLiteral("focus ") + NameOf(now)); });
  LinkOpener opener;
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &opener, "Open");
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &opener, "Open");
  QTimer::singleShot(120000, [] { std::_Exit(3); });

  forms::TfrmDumpOptions dialog;
  dialog.SetReportData(&report);
  dialog.SetOnReportSendRequest([&report, send_ms](forms::TSendReportThread& worker) {
    Say(QStringLiteral("send ") + QString::fromStdString(report.EMail));
    // Half-way progress, with a status text, while the stand-in send takes its time.
    worker.SetProgressMax(100);
    worker.SetProgress(50);
    worker.SetProgressText("Sending the report...");
    if (send_ms > 0) QThread::msleep(static_cast<unsigned long>(send_ms));
    worker.SetSuccess();
  });
  QObject::connect(&dialog, &forms::TfrmDumpOptions::firstPainted, [&dialog] {
    const QPoint at = dialog.mapToGlobal(QPoint(0, 0));
    Say(QStringLiteral("ready %1 %2").arg(at.x()).arg(at.y()));
  });
  dialog.ShowModal();
  Say(QStringLiteral("closed"));
  return 0;
}

#include "main.moc"
