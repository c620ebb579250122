// A borderless window built from the controls, for the test that drives it on a real X
// server. It prints "ready x y" (its screen position) once shown, then one line per
// action: "send <edit text> <0|1 checked>" when Send is pressed (and ends with 0), or
// "cancel" (ends with 2). It ends with 3 by itself after 60 seconds.
#include "ui/controls/check_box.h"
#include "ui/controls/edit_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/fonts.h"
#include "ui/controls/panel.h"
#include "ui/controls/title_bar.h"
#include "ui/forms/foreground_window.h"
#include "ui/forms/popup_form.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

using namespace tolvex;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  controls::InstallFontSubstitutions();
  forms::TNorvaPopupForm form(nullptr, true);
  form.setWindowTitle("Tolvex controls");
  form.setGeometry(100, 100, 400, 200);
  // The form's own colour shows as the frame: its parts sit one pixel inside it.
  auto* root = new controls::TAlignLayout(&form);
  auto* caption = new controls::TZqTitleBar;
  caption->setObjectName("labCaption");
  caption->resize(398, 39);
  caption->SetBarStyle(controls::TZqTitleBarStyle::tbsV9);
  root->AddWidget(caption, controls::TAlign::alTop, QMargins(1, 1, 1, 0));
  auto* body = new controls::TPanel;
  root->AddWidget(body, controls::TAlign::alClient, QMargins(1, 0, 1, 1));
  auto* email = new controls::TNorvaEdit;
  email->setObjectName("txtEMEmail");
  email->resize(220, 34);
  body->AddAligned(email, controls::TAlign::alTop, QMargins(20, 10, 20, 0));
  auto* again = new controls::TKvCheckbox;
  again->setObjectName("chkAgain");
  again->SetAutoSize(false);
  again->resize(200, 30);
  body->AddAligned(again, controls::TAlign::alTop, QMargins(20, 10, 20, 0));
  auto* send = new controls::TZqButton(body);
  send->setObjectName("btnSend");
  send->SetCaption("Send now");
  send->SetColorPreset(style::TButtonColorPreset::bcpGeneral);
  send->SetDefault(true);
  send->setGeometry(170, 100, 100, 34);
  auto* cancel = new controls::TZqButton(body);
  cancel->setObjectName("btnCancel");
  cancel->SetCaption("Cancel");
  cancel->SetCancel(true);
  cancel->setGeometry(280, 100, 100, 34);
  QWidget::setTabOrder(email, again);
  QWidget::setTabOrder(again, send);
  QWidget::setTabOrder(send, cancel);
  form.LayoutLoaded();
  again->SetCaption("Do not show this again");  // after the layout step, which names nothing here

  QObject::connect(send, &controls::TZqButton::clicked, [&] {
    std::printf("send %s %d\n", qPrintable(email->Text()), again->Checked() ? 1 : 0);
    std::fflush(stdout);
    app.exit(0);
  });
  QObject::connect(cancel, &controls::TZqButton::clicked, [&] {
    std::printf("cancel\n");
    std::fflush(stdout);
    app.exit(2);
  });
  QTimer::singleShot(60000, [&] { app.exit(3); });
  form.show();
  QTimer::singleShot(0, [&] {
    const bool active = forms::ForceForegroundWindow(&form, false, 3000);
    email->EditControl()->setFocus();
    const QPoint at = form.mapToGlobal(QPoint(0, 0));
    std::printf("ready %d %d %d\n", at.x(), at.y(), active ? 1 : 0);
    std::fflush(stdout);
  });
  return app.exec();
}
