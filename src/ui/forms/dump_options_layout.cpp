// The report dialog's 96 dpi design, built in code with the align helper.
#include "ui/controls/align_layout.h"
#include "ui/controls/edit_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/fonts.h"
#include "ui/controls/image_view.h"
#include "ui/controls/label.h"
#include "ui/controls/panel.h"
#include "ui/controls/progress_bar.h"
#include "ui/controls/rich_edit.h"
#include "ui/controls/shape.h"
#include "ui/controls/style/image_cache.h"
#include "ui/controls/style/windows_color.h"
#include "ui/controls/system_button.h"
#include "ui/controls/title_bar.h"
#include "ui/forms/design_colors.h"
#include "ui/forms/dump_options_form.h"

namespace tolvex::forms {

using controls::FontFromHeight;
using controls::TAlign;
using controls::TLabel;
using controls::TPanel;
using controls::TZqButton;

namespace {

const QString kSegoe = QStringLiteral("Segoe UI");

TPanel* NewPanel(const char* name, style::TColor color) {
  auto* panel = new TPanel;
  panel->setObjectName(QLatin1String(name));
  panel->SetColor(color);
  return panel;
}

TLabel* NewLabel(const char* name, const QString& caption, int height, bool bold, style::TColor color) {
  auto* label = new TLabel;
  label->setObjectName(QLatin1String(name));
  label->setFont(FontFromHeight(kSegoe, height, bold));
  label->SetFontColor(color);
  label->SetCaption(caption);
  return label;
}

// "Send now" and "Cancel" share their look.
void StyleActionButton(TZqButton* button, const char* name, const QString& caption) {
  button->setObjectName(QLatin1String(name));
  button->SetCaption(caption);
  button->SetDefault(true);
  button->setFont(FontFromHeight(kSegoe, -13));
  button->SetFontColor(0);
  button->SetBorderColorDefault(kButtonBorderDefault);
  button->SetColorClick(kButtonColorClick);
  button->SetFontColorHover(0);
  button->SetFontColorClick(0);
  button->SetFontColorDisabled(kButtonFontDisabled);
  button->SetGlyphPos(0, 16);
  button->SetGlyphPos(1, 12);
  button->SetBorderEnabled(true);
  button->SetAutoSize(controls::TButtonAutoSizeType::basExtendWidth);
}

controls::TSRichEdit* NewRichText(const char* name) {
  auto* text = new controls::TSRichEdit;
  text->setObjectName(QLatin1String(name));
  text->setFrameShape(QFrame::NoFrame);
  text->setReadOnly(true);
  text->SetEnabledText(false);
  text->setFont(FontFromHeight(kSegoe, -12));
  text->SetFontColor(kTextGrey);
  return text;
}

}  // namespace

void TfrmDumpOptions::BuildLayout() {
  setWindowTitle(QString::fromLatin1(kDumpOptionsCaption));
  setFont(FontFromHeight(QStringLiteral("Tahoma"), -11));
  setFixedSize(720, 555);
  auto* root = new controls::TAlignLayout(this);

  labCaption = new controls::TZqTitleBar;
  labCaption->setObjectName(QStringLiteral("labCaption"));
  labCaption->resize(718, 39);
  labCaption->SetCaption(QString::fromLatin1(kDumpOptionsBandCaption));
  labCaption->SetColor(kDesignWhite);
  labCaption->setFont(FontFromHeight(kSegoe, -19));
  labCaption->SetFontColor(kTextDark);
  labCaption->SetBarStyle(controls::TZqTitleBarStyle::tbsV9);
  labCaption->SetCaptionLeft(20);
  root->AddWidget(labCaption, TAlign::alTop, QMargins(1, 1, 1, 0));

  pnlBackground = NewPanel("pnlBackground", kPopupBackgroundColor);
  pnlBackground->setFont(FontFromHeight(kSegoe, -12));
  root->AddWidget(pnlBackground, TAlign::alClient, QMargins(1, 0, 1, 1));

  pnlBodyMain = NewPanel("pnlBodyMain", kDesignWhite);
  pnlBodyMain->setFont(FontFromHeight(kSegoe, -12));
  pnlBodyMain->SetFontColor(kTextDark);
  pnlBackground->AddAligned(pnlBodyMain, TAlign::alClient, QMargins(0, 4, 0, 4));

  // The progress panel, shown while a report is sent.
  pnlProgress = NewPanel("pnlProgress", kDesignWhite);
  pnlProgress->setVisible(false);
  pnlBodyMain->AddAligned(pnlProgress, TAlign::alClient, QMargins(48, 30, 43, 24));
  labProgress = NewLabel("labProgress", QStringLiteral("Sending report..."), -13, false, kTextGrey);
  pnlProgress->AddAligned(labProgress, TAlign::alNone);
  labProgress->setGeometry(157, 178, 97, 17);
  pbProgress = new controls::TKvProgressBar;
  pbProgress->setObjectName(QStringLiteral("pbProgress"));
  pbProgress->setFont(FontFromHeight(kSegoe, -13, true));
  pbProgress->SetFontColor(kProgressFontColor);
  pbProgress->SetSmoothProgressEdge(false);
  pnlProgress->AddAligned(pbProgress, TAlign::alNone);
  pbProgress->setGeometry(157, 200, 313, 10);
  btnCancel = new TZqButton;
  StyleActionButton(btnCancel, "btnCancel", QStringLiteral("Cancel"));
  pnlProgress->AddAligned(btnCancel, TAlign::alNone);
  btnCancel->setGeometry(492, 412, 100, 25);

  // The content panel: what happened, the e-mail address and the description.
  pnlContent = NewPanel("pnlContent", kDesignWhite);
  pnlBodyMain->AddAligned(pnlContent, TAlign::alClient, QMargins(48, 30, 43, 24));

  pnlTop = NewPanel("pnlTop", kDesignWhite);
  pnlTop->resize(624, 172);
  auto* stop = new controls::TImage;
  stop->setObjectName(QStringLiteral("imgStop"));
  stop->SetAutoSize(true);
  QImage picture;
  if (style::LoadImageTo(QStringLiteral("IMGSTOP"), &picture)) stop->SetPicture(picture);
  imgStop = stop;
  pnlTop->AddAligned(imgStop, TAlign::alNone);
  imgStop->move(536, 0);
  labNeedYourHelp = NewLabel("labNeedYourHelp", QStringLiteral("We need your help to fix this"), -15, true, kTextDark);
  labNeedYourHelp->SetAutoSize(false);
  labNeedYourHelp->resize(524, 32);
  pnlTop->AddAligned(labNeedYourHelp, TAlign::alTop, QMargins(0, 0, 100, 0));
  reText1 = NewRichText("reText1");
  reText1->resize(524, 65);
  pnlTop->AddAligned(reText1, TAlign::alTop, QMargins(0, 0, 100, 24));
  reText2 = NewRichText("reText2");
  pnlTop->AddAligned(reText2, TAlign::alClient);
  pnlContent->AddAligned(pnlTop, TAlign::alTop, QMargins(0, 0, 3, 17));

  pnlEMEmail = NewPanel("pnlEMEmail", kDesignWhite);
  pnlEMEmail->resize(624, 34);
  txtEMEmail = new controls::TNorvaEdit;
  txtEMEmail->setObjectName(QStringLiteral("txtEMEmail"));
  txtEMEmail->resize(220, 34);
  txtEMEmail->setFont(FontFromHeight(kSegoe, -13));
  txtEMEmail->SetInlineFontColor(style::SystemColor(8));  // the window-text colour
  txtEMEmail->SetNumbersOnly(false);
  txtEMEmail->SetDefaultValue(60);
  txtEMEmail->SetMinValue(1);
  txtEMEmail->SetMaxValue(86400);
  pnlEMEmail->AddAligned(txtEMEmail, TAlign::alRight);
  labEMEmail = NewLabel("labEMEmail", QStringLiteral("Your email so we can contact you if required (optional): "), -15,
                        false, kTextDark);
  labEMEmail->SetAutoSize(false);
  pnlEMEmail->AddAligned(labEMEmail, TAlign::alClient, QMargins(0, 6, 0, 3));
  pnlContent->AddAligned(pnlEMEmail, TAlign::alTop, QMargins(0, 15, 3, 17));

  pnlEMMsgContainer = NewPanel("pnlEMMsgContainer", kDesignWhite);
  pnlEMMsgContainer->resize(624, 102);
  labEMMessage = NewLabel("labEMMessage",
                          QStringLiteral("Would you mind telling us what happened just before the crash? (optional)"),
                          -15, false, kTextDark);
  labEMMessage->SetAutoSize(false);
  labEMMessage->resize(624, 24);
  pnlEMMsgContainer->AddAligned(labEMMessage, TAlign::alTop);
  pnlEMMessage = NewPanel("pnlEMMessage", kDesignWhite);
  pnlEMMessage->setLayoutDirection(Qt::LeftToRight);
  pnlEMMessage->resize(624, 78);
  // The memo's one-pixel frame: a rectangle filling the panel, the memo one pixel inside it.
  shpActivitiesList = new controls::TShape;
  shpActivitiesList->setObjectName(QStringLiteral("shpActivitiesList"));
  shpActivitiesList->SetPenColor(kMemoFrame);
  pnlEMMessage->AddAligned(shpActivitiesList, TAlign::alNone);
  shpActivitiesList->setGeometry(0, 0, 624, 78);
  txtEMMessage = new QPlainTextEdit;
  txtEMMessage->setObjectName(QStringLiteral("txtEMMessage"));
  txtEMMessage->setFrameShape(QFrame::NoFrame);
  txtEMMessage->setFont(FontFromHeight(kSegoe, -13));
  txtEMMessage->setTabChangesFocus(true);
  pnlEMMessage->AddAligned(txtEMMessage, TAlign::alClient, QMargins(1, 1, 1, 1));
  pnlEMMsgContainer->AddAligned(pnlEMMessage, TAlign::alClient);
  pnlContent->AddAligned(pnlEMMsgContainer, TAlign::alTop, QMargins(0, 0, 3, 0));

  reText3 = NewRichText("reText3");
  reText3->resize(627, 46);
  reText3->SetOnHyperlinkClicked([this](controls::TSRichEdit*, int, int, const QString& link) { LinkClicked(link); });
  pnlContent->AddAligned(reText3, TAlign::alTop, QMargins(0, 7, 0, 0));

  pnlEMButtons = NewPanel("pnlEMButtons", kDesignWhite);
  pnlEMButtons->resize(627, 34);
  labLangWarn = NewLabel("labLangWarn",
                         QStringLiteral("Please write your message in one of the following languages: English, "
                                        "German, French, Italian, Russian"),
                         -12, false, kTextGrey);
  labLangWarn->SetAutoSize(false);
  labLangWarn->SetWordWrap(true);
  pnlEMButtons->AddAligned(labLangWarn, TAlign::alNone);
  labLangWarn->setGeometry(1, 0, 482, 32);
  btnEMSend = new TZqButton;
  StyleActionButton(btnEMSend, "btnEMSend", QStringLiteral("Send now"));
  btnEMSend->SetColorPreset(style::TButtonColorPreset::bcpGeneral);
  btnEMSend->resize(100, 34);
  pnlEMButtons->AddAligned(btnEMSend, TAlign::alRight, QMargins(0, 0, 35, 0));
  pnlContent->AddAligned(pnlEMButtons, TAlign::alBottom, QMargins(0, 3, 0, 0));

  // The close button lies over the caption band, in its top-right corner.
  sbClose = new controls::TZqSystemButton(this);
  sbClose->setObjectName(QStringLiteral("sbClose"));
  sbClose->SetButtonType(controls::TButtonType::btClose);
  sbClose->setGeometry(669, 8, 45, 26);
  sbClose->raise();

  // Tab order of the design: "Send now", the e-mail box, the description, then the rest.
  QWidget::setTabOrder(btnEMSend, txtEMEmail->EditControl());
  QWidget::setTabOrder(txtEMEmail->EditControl(), txtEMMessage);
  QWidget::setTabOrder(txtEMMessage, reText3);
  QWidget::setTabOrder(reText3, reText2);
  QWidget::setTabOrder(reText2, reText1);
  QWidget::setTabOrder(reText1, btnCancel);
  QWidget::setTabOrder(btnCancel, sbClose);

  connect(btnEMSend, &TZqButton::clicked, this, [this] { StartSending(); });
  connect(btnCancel, &TZqButton::clicked, this, [this] { CancelClick(); });
}

}  // namespace tolvex::forms
