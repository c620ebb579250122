// The report dialog's 96 dpi design, built in code with the align helper.
#include "ui/controls/accessible_parts.h"
#include "ui/controls/align_layout.h"
#include "ui/controls/edit_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/focus_cue.h"
#include "ui/controls/fonts.h"
#include "ui/controls/image_view.h"
#include "ui/controls/label.h"
#include "ui/controls/link_keyboard.h"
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

// The panel is returned without a parent. The caller has to put it into the form's tree, which
// BuildLayout does for each panel with AddWidget or AddAligned.
TPanel* NewPanel(const char* name, style::TColor color) {
  auto* panel = new TPanel;
  panel->setObjectName(QLatin1String(name));
  panel->SetColor(color);
  return panel;
}

// Whether a label takes the size of its text or the size the form gives it.
enum class TLabelSize { kFitsText, kSetByForm };

// With kSetByForm the caller gives the size, by resize, by setGeometry or through its alignment.
// With the default kFitsText the label follows its caption, as lab_progress_ does.
TLabel* NewLabel(const char* name, const QString& caption, int height, bool bold, style::TColor color,
                 TLabelSize size = TLabelSize::kFitsText) {
  auto* label = new TLabel;
  label->setObjectName(QLatin1String(name));
  // A label the form sizes is never measured: its font and caption then load nothing.
  if (size == TLabelSize::kSetByForm) label->SetAutoSize(false);
  label->setFont(FontFromHeight(kSegoe, height, bold));
  label->SetFontColor(color);
  label->SetCaption(caption);
  return label;
}

// "Send now" and "Cancel" share their look.
void StyleActionButton(TZqButton* button, const char* name, const QString& caption) {
  button->setObjectName(QLatin1String(name));
  button->SetCaption(caption);
  // Both action buttons are made default. They sit on different panels, "Send now" on pnl_content_
  // and "Cancel" on pnl_progress_, and these two take the same area.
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

// The text starts empty and read-only. BuildLayout only places it, so its size has to come from
// the form and not from what it holds.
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

// Builds the tree from the outside in: the form holds the caption band and the background, the
// background holds the body, and the body holds the progress and content panels over the same
// area. The fixed sizes follow from the margins. In width, 720 less 1 on each side is 718, and
// less 48 and 43 is 627 for either panel; the blocks with a right margin of 3 are therefore 624
// wide.
void TfrmDumpOptions::BuildLayout() {
  setWindowTitle(QString::fromLatin1(kDumpOptionsCaption));
  setFont(FontFromHeight(QStringLiteral("Tahoma"), -11));
  // The size must stay fixed: the alNone controls below have hard-coded positions that fit only
  // these dimensions, so a change here means recomputing them.
  setFixedSize(720, 555);
  auto* root = new controls::TAlignLayout(this);

  lab_caption_ = new controls::TZqTitleBar;
  lab_caption_->setObjectName(QStringLiteral("labCaption"));
  lab_caption_->resize(718, 39);
  lab_caption_->SetCaption(QString::fromLatin1(kDumpOptionsBandCaption));
  lab_caption_->SetColor(kDesignWhite);
  lab_caption_->setFont(FontFromHeight(kSegoe, -19));
  lab_caption_->SetFontColor(kTextDark);
  lab_caption_->SetBarStyle(controls::TZqTitleBarStyle::tbsV9);
  lab_caption_->SetCaptionLeft(20);
  // Together with the margins of pnl_background_ this leaves one pixel of the form itself
  // uncovered on all four sides, which reads as a thin border.
  root->AddWidget(lab_caption_, TAlign::alTop, QMargins(1, 1, 1, 0));

  pnl_background_ = NewPanel("pnlBackground", kPopupBackgroundColor);
  pnl_background_->setFont(FontFromHeight(kSegoe, -12));
  root->AddWidget(pnl_background_, TAlign::alClient, QMargins(1, 0, 1, 1));

  pnl_body_main_ = NewPanel("pnlBodyMain", kDesignWhite);
  pnl_body_main_->setFont(FontFromHeight(kSegoe, -12));
  pnl_body_main_->SetFontColor(kTextDark);
  // The 4 pixels above and below let the background colour show as a strip on each side of the
  // white body.
  pnl_background_->AddAligned(pnl_body_main_, TAlign::alClient, QMargins(0, 4, 0, 4));

  // The progress panel, shown while a report is sent.
  pnl_progress_ = NewPanel("pnlProgress", kDesignWhite);
  // Hidden from the start because pnl_content_ gets the same alignment and the same margins in the
  // same parent. Only one of the two may be visible at a time.
  pnl_progress_->setVisible(false);
  pnl_body_main_->AddAligned(pnl_progress_, TAlign::alClient, QMargins(48, 30, 43, 24));
  lab_progress_ = NewLabel("labProgress", QStringLiteral("Sending report..."), -13, false, kTextGrey);
  // alNone leaves the placing to the setGeometry that follows, in the coordinates of the panel.
  pnl_progress_->AddAligned(lab_progress_, TAlign::alNone);
  lab_progress_->setGeometry(157, 178, 97, 17);
  pb_progress_ = new controls::TKvProgressBar;
  pb_progress_->setObjectName(QStringLiteral("pbProgress"));
  pb_progress_->setFont(FontFromHeight(kSegoe, -13, true));
  pb_progress_->SetFontColor(kProgressFontColor);
  pb_progress_->SetSmoothProgressEdge(false);
  pnl_progress_->AddAligned(pb_progress_, TAlign::alNone);
  // Centred in the 627 pixel wide panel: 157 on the left, 313 for the bar, and 157 left over on
  // the right.
  pb_progress_->setGeometry(157, 200, 313, 10);
  btn_cancel_ = new TZqButton;
  StyleActionButton(btn_cancel_, "btnCancel", QStringLiteral("Cancel"));
  pnl_progress_->AddAligned(btn_cancel_, TAlign::alNone);
  // The left edge of 492 is also where "Send now" ends up on the other panel (627 - 35 - 100), so
  // the two buttons share a column when the panels are switched.
  btn_cancel_->setGeometry(492, 412, 100, 25);

  // The content panel: what happened, the e-mail address and the description.
  pnl_content_ = NewPanel("pnlContent", kDesignWhite);
  // The blocks stack in the order they are added. The panel is 452 high (555 - 40 - 1 - 8 - 54),
  // and they take 189 for the top, 66 for the e-mail row, 102 for the description, 53 for reText3
  // and 38 for the buttons, 448 in all. Only 4 pixels are spare, so a block that grows has to be
  // paid for by another.
  pnl_body_main_->AddAligned(pnl_content_, TAlign::alClient, QMargins(48, 30, 43, 24));

  pnl_top_ = NewPanel("pnlTop", kDesignWhite);
  pnl_top_->resize(624, 172);
  auto* stop = new controls::TImage;
  stop->setObjectName(QStringLiteral("imgStop"));
  stop->SetAutoSize(true);
  QImage picture;
  // A picture that can't be loaded leaves the image control empty. Nothing else moves, since the
  // control is placed with alNone and takes no space from its neighbours.
  if (style::LoadImageTo(QStringLiteral("IMGSTOP"), &picture)) stop->SetPicture(picture);
  img_stop_ = stop;
  pnl_top_->AddAligned(img_stop_, TAlign::alNone);
  // The right margin of 100 on the heading and on reText1 keeps the strip from x = 524 to 624
  // free, and the picture stands in it.
  img_stop_->move(536, 0);
  lab_need_your_help_ = NewLabel("labNeedYourHelp", QStringLiteral("We need your help to fix this"), -15, true,
                                 kTextDark, TLabelSize::kSetByForm);
  lab_need_your_help_->resize(524, 32);
  pnl_top_->AddAligned(lab_need_your_help_, TAlign::alTop, QMargins(0, 0, 100, 0));
  re_text1_ = NewRichText("reText1");
  // Four lines with the descenders of the last one ("Error source: ..."); the space below
  // gives up what the text takes, so the texts below keep their places.
  re_text1_->resize(524, 68);
  pnl_top_->AddAligned(re_text1_, TAlign::alTop, QMargins(0, 0, 100, 21));
  re_text2_ = NewRichText("reText2");
  // Takes what the heading and reText1 leave of the 172 pixels: 172 - 32 - 68 - 21 = 51. Making
  // reText1 higher without cutting its bottom margin shrinks this text.
  pnl_top_->AddAligned(re_text2_, TAlign::alClient);
  pnl_content_->AddAligned(pnl_top_, TAlign::alTop, QMargins(0, 0, 3, 17));

  pnl_em_email_ = NewPanel("pnlEMEmail", kDesignWhite);
  pnl_em_email_->resize(624, 34);
  txt_em_email_ = new controls::TNorvaEdit;
  txt_em_email_->setObjectName(QStringLiteral("txtEMEmail"));
  txt_em_email_->resize(220, 34);
  txt_em_email_->setFont(FontFromHeight(kSegoe, -13));
  txt_em_email_->SetInlineFontColor(style::SystemColor(8));  // the window-text colour
  txt_em_email_->SetNumbersOnly(false);
  txt_em_email_->SetDefaultValue(60);
  txt_em_email_->SetMinValue(1);
  txt_em_email_->SetMaxValue(86400);
  // The box keeps its 220 pixels at the right edge, and the label, added as alClient, gets the
  // remaining 404.
  pnl_em_email_->AddAligned(txt_em_email_, TAlign::alRight);
  lab_em_email_ = NewLabel("labEMEmail", QStringLiteral("Your email so we can contact you if required (optional): "),
                           -15, false, kTextDark, TLabelSize::kSetByForm);
  pnl_em_email_->AddAligned(lab_em_email_, TAlign::alClient, QMargins(0, 6, 0, 3));
  pnl_content_->AddAligned(pnl_em_email_, TAlign::alTop, QMargins(0, 15, 3, 17));

  pnl_em_msg_container_ = NewPanel("pnlEMMsgContainer", kDesignWhite);
  pnl_em_msg_container_->resize(624, 102);
  lab_em_message_ = NewLabel(
      "labEMMessage", QStringLiteral("Would you mind telling us what happened just before the crash? (optional)"), -15,
      false, kTextDark, TLabelSize::kSetByForm);
  lab_em_message_->resize(624, 24);
  pnl_em_msg_container_->AddAligned(lab_em_message_, TAlign::alTop);
  pnl_em_message_ = NewPanel("pnlEMMessage", kDesignWhite);
  // Set explicitly, so that a right-to-left direction of the form or the application does not
  // reach this panel and the memo in it.
  pnl_em_message_->setLayoutDirection(Qt::LeftToRight);
  pnl_em_message_->resize(624, 78);
  // The memo's one-pixel frame: a rectangle filling the panel, the memo one pixel inside it.
  shp_activities_list_ = new controls::TShape;
  shp_activities_list_->setObjectName(QStringLiteral("shpActivitiesList"));
  shp_activities_list_->SetPenColor(kMemoFrame);
  // Added before the memo so that it lies beneath it; the other way round the rectangle would
  // cover the text. Its geometry is written out and must equal the panel's size, 624 by 78, which
  // is the container's 102 less the label's 24.
  pnl_em_message_->AddAligned(shp_activities_list_, TAlign::alNone);
  shp_activities_list_->setGeometry(0, 0, 624, 78);
  txt_em_message_ = new QPlainTextEdit;
  txt_em_message_->setObjectName(QStringLiteral("txtEMMessage"));
  txt_em_message_->setFrameShape(QFrame::NoFrame);
  txt_em_message_->setFont(FontFromHeight(kSegoe, -13));
  // Tab moves on to the next control instead of typing a tab character. Without this the keyboard
  // could not leave the memo along the tab order set below.
  txt_em_message_->setTabChangesFocus(true);
  pnl_em_message_->AddAligned(txt_em_message_, TAlign::alClient, QMargins(1, 1, 1, 1));
  controls::ShowFocusOnFrame(txt_em_message_, shp_activities_list_);
  pnl_em_msg_container_->AddAligned(pnl_em_message_, TAlign::alClient);
  pnl_content_->AddAligned(pnl_em_msg_container_, TAlign::alTop, QMargins(0, 0, 3, 0));

  re_text3_ = NewRichText("reText3");
  re_text3_->resize(627, 46);
  re_text3_->SetOnHyperlinkClicked([this](controls::TSRichEdit*, int, int, const QString& link) { LinkClicked(link); });
  pnl_content_->AddAligned(re_text3_, TAlign::alTop, QMargins(0, 7, 0, 0));

  pnl_em_buttons_ = NewPanel("pnlEMButtons", kDesignWhite);
  pnl_em_buttons_->resize(627, 35);
  lab_lang_warn_ = NewLabel("labLangWarn",
                            QStringLiteral("Please write your message in one of the following languages: English, "
                                           "German, French, Italian, Russian"),
                            -12, false, kTextGrey, TLabelSize::kSetByForm);
  lab_lang_warn_->SetWordWrap(true);
  pnl_em_buttons_->AddAligned(lab_lang_warn_, TAlign::alNone);
  lab_lang_warn_->setGeometry(1, 0, 482, 35);  // two whole lines
  btn_em_send_ = new TZqButton;
  StyleActionButton(btn_em_send_, "btnEMSend", QStringLiteral("Send now"));
  btn_em_send_->SetColorPreset(style::TButtonColorPreset::bcpGeneral);
  btn_em_send_->resize(100, 34);
  pnl_em_buttons_->AddAligned(btn_em_send_, TAlign::alRight, QMargins(0, 0, 35, 1));
  // Held to the bottom edge, so the spare pixels of the column fall above the button row and not
  // below it.
  pnl_content_->AddAligned(pnl_em_buttons_, TAlign::alBottom, QMargins(0, 3, 0, 0));

  // The close button lies over the caption band, in its top-right corner.
  sb_close_ = new controls::TZqSystemButton(this);
  sb_close_->setObjectName(QStringLiteral("sbClose"));
  sb_close_->SetButtonType(controls::TButtonType::btClose);
  sb_close_->setGeometry(669, 8, 45, 26);
  sb_close_->raise();

  // Tab order: the controls in visual order, top to bottom. The e-mail box's frame passes
  // the focus to its inner edit and is no stop of its own; read-only texts are stops only
  // while they hold a link.
  txt_em_email_->setFocusProxy(nullptr);
  txt_em_email_->setFocusPolicy(Qt::NoFocus);
  for (controls::TSRichEdit* text : {re_text1_, re_text2_, re_text3_}) controls::EnableLinkKeyboard(text);
  // Each call puts its second widget right after its first, so the calls must run along the chain
  // from front to back. They also need all the widgets in one window, which is why this comes
  // after the whole tree is built.
  QWidget::setTabOrder(sb_close_, txt_em_email_->EditControl());
  QWidget::setTabOrder(txt_em_email_->EditControl(), txt_em_message_);
  QWidget::setTabOrder(txt_em_message_, re_text1_);
  QWidget::setTabOrder(re_text1_, re_text2_);
  QWidget::setTabOrder(re_text2_, re_text3_);
  QWidget::setTabOrder(re_text3_, btn_em_send_);
  QWidget::setTabOrder(btn_em_send_, btn_cancel_);

  // What screen readers say: a dialog, fields named by their labels, the progress bar
  // named by the status line above it, which is announced as it changes.
  controls::SetAccessibleWindowRole(this, QAccessible::Dialog);
  controls::SetAccessibleLabel(txt_em_email_->EditControl(), lab_em_email_);
  controls::SetAccessibleLabel(txt_em_message_, lab_em_message_);
  controls::SetAccessibleLabel(pb_progress_, lab_progress_);
  controls::SetAccessibleStatus(lab_progress_);

  // The form is the context object of both connections, so they end with it and the captured
  // pointer is not used after its destruction.
  connect(btn_em_send_, &TZqButton::clicked, this, [this] { StartSending(); });
  connect(btn_cancel_, &TZqButton::clicked, this, [this] { CancelClick(); });
}

}  // namespace tolvex::forms
