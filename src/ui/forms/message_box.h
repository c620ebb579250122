// TaMessageBox: the program's modal message box in the style of its windows: a title
// strip with the product's name and a close button, the message as rich text with links,
// an optional "Do not show this again" check box and up to four buttons (Yes, No, OK and
// a fourth) placed by a fixed rule. Predefined button sets with captions from the
// language section "MessageBox", "%s" arguments for the message, a default button, an
// optional count-down that presses a button by itself, and an optional thread that keeps
// bringing the box to the front.
//
// Results: Yes 1, No 2, the fourth button 4, OK 3 when the fourth button is visible and
// 2 otherwise; closing the box any other way (its close button, Escape) gives 0. When the box closes with the check
// box visible and checked, 256 is added. The keyboard focus starts on the first visible
// button in tab order (OK, No, Yes, fourth; the default button moves to the second
// place), and Enter presses the focused button.
//
// Failure behaviour: a message identifier without a language text is shown literally (a
// count-down's identifier without one shows an empty message); a message whose "%s"
// arguments do not fit is shown unformatted; a language text that is empty leaves a
// button's caption as it was.
#pragma once

#include "platform/text_format.h"
#include "ui/forms/popup_form.h"

#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tolvex::controls {
class TKvCheckbox;
class TLabel;
class TPanel;
class TSRichEdit;
class TZqButton;
class TZqSystemButton;
}  // namespace tolvex::controls

namespace tolvex::forms {

class TFrontChecker;

enum class TMessageButtonType { mbtNone, mbtNo, mbtOK, mbtYes, mbtFour };

struct TMessageBoxTimerData {
  uint32_t Interval = 0;  // milliseconds between ticks; 0: no count-down
  int32_t StepsNumber = 0;
  QString MessageId;                                        // the count-down message, "%d" gets the count
  TMessageButtonType Button = TMessageButtonType::mbtNone;  // carried along, not used by the box
};

using TMessageBoxArgs = std::vector<platform::FormatArg>;
using TLinkClickEvent = std::function<void(QObject* ASender, const QString& ALink)>;

// The caption band's text when the product has no display name and the language file
// gives none ("msgCaptionBand" of the section "MessageBox").
inline constexpr char kMessageBoxBandCaption[] = "Application error - Something went wrong";

// Results of a box.
inline constexpr int kMessageBoxClosed = 0;
inline constexpr int kMessageBoxYes = 1;
inline constexpr int kMessageBoxNo = 2;
inline constexpr int kMessageBoxOkWithFour = 3;
inline constexpr int kMessageBoxFour = 4;
inline constexpr int kMessageBoxChecked = 256;

// Boxes created while this is set create their language object with settings-store
// access off (the report dialog sets it). Main thread.
void SetDisableMessageBoxSettingsStore(bool value);
bool DisableMessageBoxSettingsStore();

class TaMessageBox : public TNorvaPopupForm {
  Q_OBJECT

 public:
  // Builds the box (layout, rebranding, language section "MessageBox", the product's name
  // as caption). With `bring_to_front_interval` > 0 a TFrontChecker brings it to the front
  // every that many seconds while it exists.
  explicit TaMessageBox(QWidget* owner = nullptr, int bring_to_front_interval = 0);
  ~TaMessageBox() override;

  // Arguments, button set, message, caption, button captions (non-empty ones), count-down
  // (none when null), default button, check box, link handler, in that order.
  void Init(int ButtonsSet, const QString& MessageText, const QString& labCaption, const QString& btnYes,
            const QString& btnNo, const QString& btnOk, const TMessageBoxArgs& Args, TMessageButtonType DefaultButton,
            bool CheckBoxVisible, TLinkClickEvent AOnLink, const TMessageBoxTimerData* ATimerData);

  // Places the visible buttons for the box's width (also run on every resize).
  void CorrectButtonsPositions();
  void AssignMessageArgs(const TMessageBoxArgs& AArgs) { message_args_ = AArgs; }
  bool FourExists() const;
  // No, OK or Yes: that button gets the general colours, no Default and the second place
  // in tab order; other values change nothing.
  void SetDefaultButton(TMessageButtonType AType);

  int ResultStatus() const { return result_status_; }
  int ButtonsSet() const { return buttons_; }
  void SetButtonsSet(int value);
  QString CaptionText() const { return caption_text_; }
  void SetCaptionText(const QString& value);
  QString MessageText() const { return message_text_; }
  void SetMessageText(const QString& value);
  const TMessageBoxArgs& MessageArgs() const { return message_args_; }
  bool HideTaskBarButton() const { return hide_task_bar_button_; }
  void SetHideTaskBarButton(bool value) { hide_task_bar_button_ = value; }
  void SetOnMessageLinkClick(TLinkClickEvent handler) { on_message_link_click_ = std::move(handler); }
  int DefaultFormWidth() const { return default_form_width_; }
  void SetDefaultFormWidth(int value) { default_form_width_ = value; }
  const TMessageBoxTimerData& TimerData() const { return timer_data_; }
  void SetTimerData(const TMessageBoxTimerData& value);
  // One step of the count-down (what each timer tick runs).
  void TimerTick();
  // The count-down's step counter (the timer's tag) and whether it runs.
  int TimerTag() const { return timer_tag_; }
  bool TimerActive() const { return timer_.isActive(); }
  TFrontChecker* FrontChecker() const { return front_checker_.get(); }

  // Shows the box modally and returns its result once it has closed.
  int ShowModal();

  // The components, for the dialog code and the tests.
  controls::TZqButton* btnMessageBoxOK() const { return btn_ok_; }
  controls::TZqButton* btnMessageBoxNo() const { return btn_no_; }
  controls::TZqButton* btnMessageBoxYes() const { return btn_yes_; }
  controls::TZqButton* btnMessageBoxFour() const { return btn_four_; }
  controls::TKvCheckbox* chkDisableMessage() const { return chk_disable_; }
  controls::TLabel* labCaption() const { return lab_caption_; }
  controls::TSRichEdit* reMessageText() const { return re_message_; }
  controls::TZqSystemButton* sbClose() const { return sb_close_; }
  // The visible buttons in tab order (the order the focus takes).
  std::vector<controls::TZqButton*> VisibleButtonsInTabOrder() const;

  // The drag band is the title strip.
  int GetCaptionHeight() override;

 protected:
  std::unique_ptr<lang::TLanguage> CreateLanguage() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildLayout();
  void CreationStep();
  void ButtonClicked(controls::TZqButton* button);
  void LinkClicked(const QString& link);
  void FitHeight();
  void ApplyTabOrder();
  // The language text of a "msg" identifier, else the value itself.
  QString Resolve(const QString& value);
  void SetButtonCaptionFrom(controls::TZqButton* button, const QString& message_id);
  bool Shown(const QWidget* widget) const;

  int buttons_ = 0;
  int result_status_ = kMessageBoxClosed;
  QString message_text_;
  QString caption_text_;
  bool hide_task_bar_button_ = false;
  TLinkClickEvent on_message_link_click_;
  TMessageBoxArgs message_args_;
  int default_form_width_ = 500;
  std::unique_ptr<TFrontChecker> front_checker_;
  TMessageBoxTimerData timer_data_;
  QTimer timer_;
  int timer_tag_ = 0;
  bool closed_ = false;
  std::vector<controls::TZqButton*> tab_order_;

  controls::TLabel* lab_caption_background_ = nullptr;
  controls::TLabel* lab_caption_ = nullptr;
  controls::TZqSystemButton* sb_close_ = nullptr;
  controls::TPanel* pnl_background_ = nullptr;
  controls::TPanel* pnl_main_ = nullptr;
  controls::TPanel* pnl_messages_ = nullptr;
  controls::TSRichEdit* re_message_ = nullptr;
  controls::TPanel* pnl_misc_ = nullptr;
  controls::TKvCheckbox* chk_disable_ = nullptr;
  controls::TPanel* pnl_buttons_ = nullptr;
  controls::TZqButton* btn_ok_ = nullptr;
  controls::TZqButton* btn_no_ = nullptr;
  controls::TZqButton* btn_yes_ = nullptr;
  controls::TZqButton* btn_four_ = nullptr;
};

// The modal box the dialogs use: a box owned by `owner` (the application's active window
// when null), initialised with the set, the text and the caption only, shown modally and
// freed; returns its result.
int ShowMessageBox(const QString& Text, int ButtonsSet, const QString& Caption, QWidget* owner = nullptr);

}  // namespace tolvex::forms
