/*
 * Builds a message box in code, fills it for one question, shows it modally and returns the answer
 * as a number. The constructor makes and localises the controls, and Init then sets texts, buttons
 * and timer. A button, a timer step that presses one, or Escape leads to close(), where closeEvent
 * adds the check-box flag to result_status_ for ShowModal to return. Layout starts from the width:
 * it decides how the text wraps, the panels take their heights from the inside out, and the
 * background panel's resize sets the height of the box.
 */
#include "ui/forms/message_box.h"

#include "ui/forms/design_colors.h"

#include "lang/language.h"
#include "lang/skin_branding.h"
#include "ui/controls/accessible_parts.h"
#include "ui/controls/check_box.h"
#include "ui/controls/dialog_keys.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/fonts.h"
#include "ui/controls/label.h"
#include "ui/controls/link_keyboard.h"
#include "ui/controls/panel.h"
#include "ui/controls/rich_edit.h"
#include "ui/controls/style/product_folder.h"
#include "ui/controls/style/windows_color.h"
#include "ui/controls/system_button.h"
#include "ui/forms/front_checker.h"
#include "ui/forms/input_protector.h"
#include "ui/forms/open_url.h"
#include "ui/forms/window_placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>

#include <algorithm>

namespace tolvex::forms {

using controls::FontFromHeight;
using controls::TAlign;
using controls::TZqButton;

namespace {

// Set it before making a box: the constructor passes the value on to the base class.
bool g_disable_settings_store = false;

// Design values of the box (96 dpi pixels; its colours are in design_colors.h).
constexpr int kDesignWidth = 403;
constexpr int kDesignHeight = 268;
constexpr int kTitleHeight = 39;
// The distance from the box's right edge to the left edge of the close button, 403 - 352 = 51. At
// a width of 500 the button moves to 449 and, being 45 wide, keeps its 6 pixels to the edge.
constexpr int kCloseFromRight = kDesignWidth - 352;
constexpr int kButtonTop = 34;
constexpr int kButtonWidth = 150;
constexpr int kButtonHeight = 34;

// The button starts hidden at x = 0. SetButtonsSet decides whether it shows, and
// CorrectButtonsPositions gives it its place and final width.
TZqButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new TZqButton(parent);
  button->setObjectName(QLatin1String(name));
  button->SetCaption(QLatin1String(caption));
  button->setGeometry(0, kButtonTop, kButtonWidth, kButtonHeight);
  button->SetDefaultSize(kButtonWidth, kButtonHeight);
  button->setFont(FontFromHeight(QStringLiteral("Segoe UI"), -13));
  button->SetFontColor(0);
  button->SetBorderColorDefault(kButtonBorderDefault);
  button->SetColorClick(kButtonColorClick);
  button->SetFontColorDisabled(kButtonFontDisabled);
  button->hide();
  return button;
}

}  // namespace

void SetDisableMessageBoxSettingsStore(bool value) { g_disable_settings_store = value; }
bool DisableMessageBoxSettingsStore() { return g_disable_settings_store; }

TaMessageBox::TaMessageBox(QWidget* owner, int bring_to_front_interval)
    : TNorvaPopupForm(owner, g_disable_settings_store) {
  // BuildLayout has to come first, because CreationStep writes to the labels and panels it makes.
  BuildLayout();
  LayoutLoaded();
  CreationStep();
  ProtectInput(this);
  if (bring_to_front_interval > 0) front_checker_ = std::make_unique<TFrontChecker>(this, bring_to_front_interval);
}

TaMessageBox::~TaMessageBox() {
  // Both timers end here, while the controls their steps work on still exist.
  front_checker_.reset();
  timer_.stop();
}

void TaMessageBox::BuildLayout() {
  setObjectName(QStringLiteral("aMessageBox"));
  setFont(FontFromHeight(QStringLiteral("Tahoma"), -11));
  resize(kDesignWidth, kDesignHeight);

  lab_caption_background_ = new controls::TLabel(this);
  lab_caption_background_->setObjectName(QStringLiteral("labCaptionBackGround"));
  lab_caption_background_->SetAutoSize(false);
  lab_caption_background_->SetColor(kDesignWhite);
  lab_caption_background_->setGeometry(1, 1, kDesignWidth - 2, kTitleHeight);

  lab_caption_ = new controls::TLabel(this);
  lab_caption_->setObjectName(QStringLiteral("labCaption"));
  lab_caption_->setFont(FontFromHeight(QStringLiteral("Segoe UI"), -19));
  lab_caption_->SetLayout(controls::TTextLayout::tlCenter);
  lab_caption_->SetColor(kDesignWhite);
  lab_caption_->move(36, 6);

  sb_close_ = new controls::TZqSystemButton(this);
  sb_close_->setObjectName(QStringLiteral("sbClose"));
  sb_close_->SetButtonType(controls::TButtonType::btClose);
  sb_close_->setGeometry(352, 8, 45, 26);

  pnl_background_ = new controls::TPanel(this);
  pnl_background_->setObjectName(QStringLiteral("pnlBackground"));
  // Starts at y = 40 and is 268 - 39 - 2 = 227 high, so it ends at 267 and leaves one pixel row of
  // the frame below it. eventFilter keeps that row when the panel grows.
  pnl_background_->setGeometry(1, kTitleHeight + 1, kDesignWidth - 2, kDesignHeight - kTitleHeight - 2);

  pnl_main_ = new controls::TPanel;
  pnl_main_->setObjectName(QStringLiteral("pnlMain"));
  pnl_main_->SetColor(kDesignWhite);
  pnl_background_->AddAligned(pnl_main_, TAlign::alTop, QMargins(0, 4, 0, 4));

  pnl_messages_ = new controls::TPanel;
  pnl_messages_->setObjectName(QStringLiteral("pnlMessages"));
  pnl_messages_->setFont(FontFromHeight(QStringLiteral("Segoe UI"), -12));
  pnl_main_->AddAligned(pnl_messages_, TAlign::alTop, QMargins(35, 19, 35, 5));
  re_message_ = new controls::TSRichEdit;
  re_message_->setObjectName(QStringLiteral("reMessageText"));
  re_message_->setFont(FontFromHeight(QStringLiteral("Segoe UI"), -12));
  re_message_->SetEnabledText(false);
  re_message_->SetOnHyperlinkClicked(
      [this](controls::TSRichEdit*, int, int, const QString& link) { LinkClicked(link); });
  pnl_messages_->AddAligned(re_message_, TAlign::alClient);
  controls::EnableLinkKeyboard(re_message_);
  // An alert whose description is its message: focusing its button tells the outcome.
  controls::SetAccessibleWindowRole(this, QAccessible::AlertMessage);

  pnl_misc_ = new controls::TPanel;
  pnl_misc_->setObjectName(QStringLiteral("pnlMisc"));
  pnl_misc_->resize(kDesignWidth - 2, 19);
  pnl_main_->AddAligned(pnl_misc_, TAlign::alTop);
  chk_disable_ = new controls::TKvCheckbox;
  chk_disable_->setObjectName(QStringLiteral("chkDisableMessage"));
  chk_disable_->SetCaption(QStringLiteral("Do not show this again"));
  chk_disable_->setFont(FontFromHeight(QStringLiteral("Segoe UI"), -13));
  chk_disable_->SetFontColor(kTextDark);
  chk_disable_->SetWordWrap(false);
  chk_disable_->SetChecked(false);
  pnl_misc_->AddAligned(chk_disable_, TAlign::alLeft, QMargins(16, 0, 0, 0));
  chk_disable_->hide();
  pnl_misc_->hide();

  pnl_buttons_ = new controls::TPanel;
  pnl_buttons_->setObjectName(QStringLiteral("pnlButtons"));
  pnl_buttons_->resize(kDesignWidth - 2, 104);
  pnl_main_->AddAligned(pnl_buttons_, TAlign::alTop);
  btn_ok_ = MakeButton(pnl_buttons_, "btnMessageBoxOK", "OK");
  btn_ok_->SetColorPreset(style::TButtonColorPreset::bcpGeneral);
  btn_no_ = MakeButton(pnl_buttons_, "btnMessageBoxNo", "No");
  btn_yes_ = MakeButton(pnl_buttons_, "btnMessageBoxYes", "Yes");
  btn_four_ = MakeButton(pnl_buttons_, "btnMessageBoxFour", "Four");
  // The order of the focus, not of the places on the box. The first visible button in it gets the
  // focus when the box is shown: with only Yes and No showing that is No, unless SetDefaultButton
  // moves Yes ahead.
  tab_order_ = {btn_ok_, btn_no_, btn_yes_, btn_four_};
  for (TZqButton* button : tab_order_)
    connect(button, &TZqButton::clicked, this, [this, button] { ButtonClicked(button); });

  pnl_main_->SetAutoSize(true);
  pnl_background_->SetAutoSize(true);
  // The box's height follows the background panel.
  pnl_background_->installEventFilter(this);

  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, [this] { TimerTick(); });
}

void TaMessageBox::CreationStep() {
  // A minimised box comes back when the application is brought back.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive && isMinimized()) showNormal();
  });
  hide_task_bar_button_ = false;
  // The answer when the box closes without a button, as with Escape.
  result_status_ = kMessageBoxClosed;
  LocalizeForm(QStringLiteral("MessageBox"), QString());
  const QString product = Lang() ? Lang()->GetProductDisplayName() : QString();
  // Without a product display name the band shows the box's own text in its language.
  QString band = product;
  // A missing text is recognised in two forms, empty or the id itself; either one leads to the
  // built-in caption.
  if (band.isEmpty()) band = LangMsg(QStringLiteral("msgCaptionBand"));
  if (band.isEmpty() || band == QLatin1String("msgCaptionBand")) band = QString::fromLatin1(kMessageBoxBandCaption);
  lab_caption_->SetCaption(band);
  // The title has a fallback of its own: without a product name it shows the maker's name, not the
  // band text.
  setWindowTitle(product.isEmpty() ? QString::fromUtf16(lang::kMakerName) : product);
  pnl_background_->SetColor(kPopupBackgroundColor);
  controls::InstallDialogKeys(this);
  ApplyTabOrder();
}

std::unique_ptr<lang::TLanguage> TaMessageBox::CreateLanguage() {
  auto language = std::make_unique<lang::TLanguage>(this, g_disable_settings_store, QStringLiteral("MessageBox"));
  language->SetFolder(style::ProductFolder());
  return language;
}

int TaMessageBox::GetCaptionHeight() { return lab_caption_background_->height(); }

// Asks whether the widget would be visible if the box were. isVisible() would be false for every
// button until the box is shown, yet Init already lays the buttons out before that. A widget
// inside a hidden panel counts as not shown.
bool TaMessageBox::Shown(const QWidget* widget) const { return widget->isVisibleTo(this); }

void TaMessageBox::Init(int ButtonsSet, const QString& MessageText, const QString& labCaption, const QString& btnYes,
                        const QString& btnNo, const QString& btnOk, const TMessageBoxArgs& Args,
                        TMessageButtonType DefaultButton, bool CheckBoxVisible, TLinkClickEvent AOnLink,
                        const TMessageBoxTimerData* ATimerData) {
  // The order matters. The arguments come before the text that is formatted with them, and the
  // button set before the explicit captions, since a set may write captions from the language that
  // the caller's must replace. An empty caption keeps what the set chose.
  AssignMessageArgs(Args);
  SetButtonsSet(ButtonsSet);
  SetMessageText(MessageText);
  SetCaptionText(labCaption);
  if (!btnYes.isEmpty()) btn_yes_->SetCaption(btnYes);
  if (!btnNo.isEmpty()) btn_no_->SetCaption(btnNo);
  if (!btnOk.isEmpty()) btn_ok_->SetCaption(btnOk);
  // Without timer data the default-constructed one is applied, so settings from an earlier Init do
  // not stay behind.
  SetTimerData(ATimerData ? *ATimerData : TMessageBoxTimerData());
  SetDefaultButton(DefaultButton);
  chk_disable_->setVisible(CheckBoxVisible);
  pnl_misc_->setVisible(CheckBoxVisible);
  on_message_link_click_ = std::move(AOnLink);
  // Repeated after SetButtonsSet has done it, because the captions set since then can change the
  // widths of the buttons.
  CorrectButtonsPositions();
  FitHeight();
}

void TaMessageBox::SetButtonCaptionFrom(TZqButton* button, const QString& message_id) {
  const QString text = LangMsg(message_id);
  // An id without a text leaves the button its present caption.
  if (!text.isEmpty()) button->SetCaption(text);
}

// Shows the buttons of a numbered set and gives them captions. Sets that name no captions, such as
// 1 and 15, keep those the buttons already have. The buttons are placed for the current width
// here, and again whenever the box is resized.
void TaMessageBox::SetButtonsSet(int value) {
  btn_four_->hide();
  btn_ok_->hide();
  // Only noted here; showEvent applies this width.
  default_form_width_ = 500;
  const auto yes_no = [this] {
    btn_yes_->show();
    btn_no_->show();
  };
  switch (value) {
    case 1:
      yes_no();
      break;
    case 7:
      yes_no();
      SetButtonCaptionFrom(btn_no_, QStringLiteral("msgReview"));
      break;
    case 9:
      yes_no();
      SetButtonCaptionFrom(btn_yes_, QStringLiteral("msgOK"));
      SetButtonCaptionFrom(btn_no_, QStringLiteral("msgCancel"));
      break;
    case 10:
      yes_no();
      SetButtonCaptionFrom(btn_yes_, QStringLiteral("msgOk"));
      SetButtonCaptionFrom(btn_no_, QStringLiteral("msgSayThanks"));
      break;
    case 11:
      yes_no();
      SetButtonCaptionFrom(btn_yes_, QStringLiteral("msgSkip"));
      SetButtonCaptionFrom(btn_no_, QStringLiteral("msgCancel"));
      break;
    case 12:
      yes_no();
      // The one set with all four buttons. While the fourth shows, OK reports a result of its own
      // in ButtonClicked.
      btn_ok_->show();
      btn_four_->show();
      SetButtonCaptionFrom(btn_ok_, QStringLiteral("msgYesToAll"));
      SetButtonCaptionFrom(btn_four_, QStringLiteral("msgNoToAll"));
      SetButtonCaptionFrom(btn_yes_, QStringLiteral("btnMessageBoxYes"));
      SetButtonCaptionFrom(btn_no_, QStringLiteral("btnMessageBoxNo"));
      break;
    case 13:
      yes_no();
      SetButtonCaptionFrom(btn_yes_, QStringLiteral("btnMessageBoxYes"));
      SetButtonCaptionFrom(btn_no_, QStringLiteral("btnMessageBoxNo"));
      break;
    case 14:
      yes_no();
      SetButtonCaptionFrom(btn_yes_, QStringLiteral("msgMessageBoxRestart"));
      SetButtonCaptionFrom(btn_no_, QStringLiteral("msgMessageBoxOnPrgClose"));
      break;
    case 15:
      yes_no();
      default_form_width_ = 550;
      break;
    case 16:
      btn_yes_->hide();
      btn_no_->hide();
      btn_ok_->show();
      SetButtonCaptionFrom(btn_ok_, QStringLiteral("msgContinueAnyways"));
      break;
    default:  // 0 and any other value: OK alone
      btn_yes_->hide();
      btn_no_->hide();
      btn_ok_->show();
      break;
  }
  CorrectButtonsPositions();
  buttons_ = value;
}

// Takes a value that begins with "msg" for a language id. When the language has no text for it the
// value itself is used, so a plain message that happens to begin that way still appears.
QString TaMessageBox::Resolve(const QString& value) {
  if (value.startsWith(QLatin1String("msg"))) {
    const QString text = LangMsg(value);
    if (!text.isEmpty()) return text;
  }
  return value;
}

void TaMessageBox::SetMessageText(const QString& value) {
  // message_text_ holds the text after lookup and formatting. Passing the shown text again ends
  // here, while passing an id again goes through the lookup once more.
  if (value == message_text_) return;
  QString text = Resolve(value);
  if (text.contains(QLatin1String("%s")) && !message_args_.empty()) {
    // Only a text containing %s is formatted, and only when there are arguments; if formatting
    // fails, the text is shown with its placeholders.
    if (const auto formatted = platform::TryFormatText(text.toStdString(), message_args_))
      text = QString::fromStdString(*formatted);
  }
  message_text_ = text;
  re_message_->SetLinkText(text, false, false);
  // Taken from the control's plain text, with line breaks and runs of spaces reduced to single
  // spaces.
  setAccessibleDescription(re_message_->toPlainText().simplified());
  FitHeight();
  update();
}

void TaMessageBox::SetCaptionText(const QString& value) {
  // An empty caption keeps the band text that CreationStep set.
  if (value.isEmpty() || value == caption_text_) return;
  caption_text_ = Resolve(value);
  lab_caption_->SetCaption(caption_text_);
}

bool TaMessageBox::FourExists() const { return Shown(btn_four_); }

void TaMessageBox::SetDefaultButton(TMessageButtonType AType) {
  TZqButton* button = nullptr;
  switch (AType) {
    case TMessageButtonType::mbtNo:
      button = btn_no_;
      break;
    case TMessageButtonType::mbtOK:
      button = btn_ok_;
      break;
    case TMessageButtonType::mbtYes:
      button = btn_yes_;
      break;
    default:
      return;
  }
  button->SetColorPreset(style::TButtonColorPreset::bcpGeneral);
  button->SetDefault(false);
  // For Yes, the order OK, No, Yes, Four becomes OK, Yes, No, Four. With OK hidden, Yes is then
  // the first visible button and gets the focus.
  tab_order_.erase(std::find(tab_order_.begin(), tab_order_.end(), button));
  tab_order_.insert(tab_order_.begin() + 1, button);
  ApplyTabOrder();
}

void TaMessageBox::ApplyTabOrder() {
  // The pairs must run from front to back, since each call puts the second widget right behind the
  // first.
  for (size_t i = 1; i < tab_order_.size(); ++i) QWidget::setTabOrder(tab_order_[i - 1], tab_order_[i]);
}

std::vector<TZqButton*> TaMessageBox::VisibleButtonsInTabOrder() const {
  std::vector<TZqButton*> visible;
  for (TZqButton* button : tab_order_)
    if (Shown(button)) visible.push_back(button);
  return visible;
}

// Shares the width among the visible buttons, then places No and Yes from the right edge and OK
// and Four from the left. With a width of 500 and two buttons the share is (500 - 10 - 70) / 2 =
// 210, capped at 150; if the captions fit, No lands at 315 and Yes at 155.
void TaMessageBox::CorrectButtonsPositions() {
  if (btn_ok_ == nullptr) return;
  const int W = width();
  int n = 0;
  for (const TZqButton* button : {btn_ok_, btn_no_, btn_yes_, btn_four_}) n += Shown(button) ? 1 : 0;
  // Nothing to place, and the division below needs at least one button.
  if (n == 0) return;
  int w = (W - 10 * (n - 1) - 70) / n;
  // Four buttons at a width of 500 get (500 - 30 - 70) / 4 = 100, reduced to 90. If the captions
  // fit, OK stands at 35, Four at 135, Yes at 275 and No at 375.
  if (n == 4) w = static_cast<int>(w * 0.9);
  w = std::min(w, kButtonWidth);
  const auto fit = [w](TZqButton* button) {
    button->SetDefaultSize(w, button->height());
    button->resize(w, button->height());
    // The caption can change the width, so the positions below read width() back instead of using
    // w.
    button->SetWidthToFitText();
  };
  fit(btn_no_);
  btn_no_->move(W - btn_no_->width() - 35, btn_no_->y());
  fit(btn_yes_);
  btn_yes_->move(btn_no_->x() - btn_yes_->width() - 10, btn_yes_->y());
  int next = 35;
  if (Shown(btn_ok_)) {
    fit(btn_ok_);
    int left = 174;
    if (FourExists())
      left = 35;
    else if (n == 1)
      left = (W - btn_ok_->width()) / 2;
    btn_ok_->move(left, btn_ok_->y());
    next = left + btn_ok_->width() + 10;
  }
  if (FourExists()) {
    fit(btn_four_);
    btn_four_->move(next, btn_four_->y());
  }
}

void TaMessageBox::SetTimerData(const TMessageBoxTimerData& value) {
  timer_data_ = value;
  if (value.Interval == 0) {
    timer_.stop();
  } else {
    // The interval is unsigned while QTimer takes an int; larger values are capped at the largest
    // int.
    timer_.start(static_cast<int>(std::min<uint32_t>(value.Interval, 0x7FFFFFFF)));
  }
  // Selects what TimerTick does: 1 starts a countdown when there is also a message id, 0 makes the
  // first tick press a button.
  timer_tag_ = value.StepsNumber > 1 ? 1 : 0;
}

void TaMessageBox::TimerTick() {
  const int tag = timer_tag_;
  // Countdown: each tick rewrites the message with the steps left, which is StepsNumber - tag.
  // With 20 steps the first tick shows 19 and the second 18.
  if (tag > 0 && !timer_data_.MessageId.isEmpty()) {
    // The language text of the id: an id without one counts down with an empty message.
    const QString format = LangMsg(timer_data_.MessageId);
    SetMessageText(QString::fromStdString(
        platform::FormatText(format.toStdString(), {static_cast<long long>(timer_data_.StepsNumber) - tag})));
    if (tag >= 20) {
      timer_.stop();
      if (Shown(btn_yes_)) btn_yes_->Click();
    }
    timer_tag_ = tag + 1;
    return;
  }
  // Without a countdown the first tick is the last: it presses OK, or No when OK is not shown.
  // With neither showing, the box stays open.
  timer_.stop();
  if (Shown(btn_ok_))
    btn_ok_->Click();
  else if (Shown(btn_no_))
    btn_no_->Click();
}

// Turns the button into the result, then closes. The result must be stored before close(), because
// closeEvent adds the check-box flag to it. OK has a value of its own only beside the fourth
// button; otherwise it gives the same result as No.
void TaMessageBox::ButtonClicked(TZqButton* button) {
  if (button == btn_yes_)
    result_status_ = kMessageBoxYes;
  else if (button == btn_no_)
    result_status_ = kMessageBoxNo;
  else if (button == btn_four_)
    result_status_ = kMessageBoxFour;
  else
    result_status_ = FourExists() ? kMessageBoxOkWithFour : kMessageBoxNo;
  close();
}

void TaMessageBox::LinkClicked(const QString& link) {
  // A handler from the caller takes every link. Without one, a link needs both a slash and a dot
  // to open as an address: "intro" and "help/intro" are topics, "a/b.html" is a URL.
  if (on_message_link_click_) {
    on_message_link_click_(this, link);
  } else if (!link.contains(u'/') || !link.contains(u'.')) {
    OpenLinkTopic(Lang() ? Lang()->Local() : QString(), link);
  } else {
    OpenURL(link);
  }
}

// Works from the inside out, because each height depends on the one within it: the text wraps at
// its new width, the message panel takes the full text height, and the two outer panels then ask
// for what they need. Resizing the background panel makes eventFilter set the height of the box.
void TaMessageBox::FitHeight() {
  // A resize can arrive before the panels exist.
  if (pnl_messages_ == nullptr) return;
  // Leaves out the two frame pixels and the 35-pixel margins on both sides: a width of 500 gives
  // 428 for the text.
  const int text_width = std::max(0, width() - 2 - 70);
  re_message_->resize(text_width, std::max(re_message_->height(), 1));
  pnl_messages_->resize(text_width, re_message_->FullHeight());
  pnl_main_->resize(width() - 2, pnl_main_->NeededHeight());
  pnl_background_->resize(width() - 2, pnl_background_->NeededHeight());
}

bool TaMessageBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pnl_background_ && event->type() == QEvent::Resize) {
    // The frame's bottom pixel row stays below the background panel.
    const int wanted = pnl_background_->y() + pnl_background_->height() + 1;
    // Changes the height alone, so resizeEvent finds the panel's width already right and does not
    // call FitHeight again; that ends the round between the two. With the design values 40 + 227 +
    // 1 gives 268.
    if (height() != wanted) resize(width(), wanted);
  }
  return TNorvaPopupForm::eventFilter(watched, event);
}

void TaMessageBox::resizeEvent(QResizeEvent* event) {
  TNorvaPopupForm::resizeEvent(event);
  if (pnl_background_ == nullptr) return;  // still being built
  sb_close_->move(width() - kCloseFromRight, sb_close_->y());
  lab_caption_background_->resize(width() - 2, kTitleHeight);
  // Text heights depend on the width only, so a change of height needs no new fit.
  if (pnl_background_->width() != width() - 2) {
    pnl_background_->resize(width() - 2, pnl_background_->height());
    FitHeight();
  }
  CorrectButtonsPositions();
}

// Settles the size before the place: first the width of the button set, then more if the caption
// needs it, then the height. Centring earlier would use a size that still changes.
void TaMessageBox::showEvent(QShowEvent* event) {
  TNorvaPopupForm::showEvent(event);
  resize(default_form_width_, height());
  // The caption keeps 3 pixels before the close button.
  const int room = sb_close_->x() - lab_caption_->x();
  const int needed = lab_caption_->width() + 3;
  // At a width of 500 the close button is at 449 and the caption starts at 36, so there is room
  // for 413. A caption 450 wide needs 453, and the box grows by 40 to 540.
  if (room < needed) resize(width() + needed - room, height());
  FitHeight();
  // Centred over the owner's window, else on the screen.
  const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  const QRect area = owner ? owner->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
  if (area.isValid()) PlaceWindow(this, area.center());
  // The owner is hidden only after its frame was read for the centring above.
  if (hide_task_bar_button_ && owner) const_cast<QWidget*>(owner)->hide();
  const std::vector<TZqButton*> buttons = VisibleButtonsInTabOrder();
  if (!buttons.empty()) buttons.front()->setFocus(Qt::OtherFocusReason);
  BringToFrontLater();
}

void TaMessageBox::keyPressEvent(QKeyEvent* event) {
  // Escape closes the box like its close button (no button takes it).
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Sets no result, so the caller gets kMessageBoxClosed, plus the flag if the box was ticked.
    // Escape with a modifier goes to the base class.
    close();
    return;
  }
  TNorvaPopupForm::keyPressEvent(event);
}

void TaMessageBox::closeEvent(QCloseEvent* event) {
  // Only the first close stops the timer and adds the flag. A check box that is not shown adds
  // nothing, whatever its state.
  if (!closed_) {
    closed_ = true;
    timer_.stop();
    if (Shown(chk_disable_) && chk_disable_->Checked()) result_status_ |= kMessageBoxChecked;
  }
  TNorvaPopupForm::closeEvent(event);
}

int TaMessageBox::ShowModal() {
  // A box that was closed before is not run again; it returns the result it already has.
  if (!closed_) RunModal();
  return result_status_;
}

int ShowMessageBox(const QString& Text, int ButtonsSet, const QString& Caption, QWidget* owner) {
  // There may be no active window either; the box then has no owner and is centred on the screen.
  if (owner == nullptr) owner = QApplication::activeWindow();
  int result = kMessageBoxClosed;
  {
    // The inner scope destroys the box before the result is returned. The interval 0 means no
    // front checker is made.
    TaMessageBox box(owner, 0);
    box.Init(ButtonsSet, Text, Caption, QString(), QString(), QString(), {}, TMessageButtonType::mbtNone, false, {},
             nullptr);
    result = box.ShowModal();
  }
  return result;
}

}  // namespace tolvex::forms
