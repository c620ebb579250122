// TfrmDumpOptions: the report dialog of the dialog action. It tells the user which
// component crashed and with which code, takes an optional e-mail address and
// description, and on "Send now" switches to a progress panel and runs the report
// pipeline on a send worker; the outcome is shown in a message box and the dialog closes.
// Closing the dialog without sending sends nothing.
//
// Closing while a send runs asks the worker to cancel, writes that the outcome is not
// shown, and keeps the modal loop running until the worker has stopped (bounded). Every failure of the pipeline reaches
// the user only as the "msgSendError" text with the worker's error text in it; a cancelled send shows nothing.
#pragma once

#include "report/report_data.h"
#include "ui/forms/popup_form.h"
#include "ui/forms/send_report_thread.h"

#include <QPlainTextEdit>
#include <QPointer>

#include <functional>
#include <memory>

namespace tolvex::controls {
class TKvProgressBar;
class TLabel;
class TNorvaEdit;
class TPanel;
class TImage;
class TSRichEdit;
class TShape;
class TZqButton;
class TZqSystemButton;
class TZqTitleBar;
}  // namespace tolvex::controls

namespace tolvex::forms {

// The dialog's window title before any language file is read.
inline constexpr char kDumpOptionsCaption[] = "Application terminated";
// The caption band's text when the product has no display name.
inline constexpr char kDumpOptionsBandCaption[] = "Application error - Something went wrong";
// How long a report being sent may take to finish once the session ends, and how long a
// cancelled one may take to stop.
inline constexpr int kSessionEndFinishMs = 60000;
inline constexpr int kCancelWaitMs = 30000;
// The dialog's language section (its component name).
inline constexpr char kDumpOptionsSection[] = "frmDumpOptions";

// Whether users are asked to write in the UI language `code`: the languages the crash
// team reads (en-us, de-de, fr-fr, it-it, ru-ru; letter case ignored).
bool IsSupportedMessageLanguage(const QString& code);

// Where the dialog is in its life (for the state table and the tests).
enum class TDumpOptionsState { Input, Sending, Cancelling, Result, Closed };

class TfrmDumpOptions : public TNorvaPopupForm {
  Q_OBJECT

 public:
  // Shows a text in the dialog's OK-only message box; returns the box's result.
  using TShowMessage = std::function<int(QWidget* owner, const QString& text)>;

  explicit TfrmDumpOptions(QWidget* owner = nullptr);
  ~TfrmDumpOptions() override;

  const TNotifyEvent& OnReportSendRequest() const { return on_report_send_request_; }
  void SetOnReportSendRequest(TNotifyEvent handler) { on_report_send_request_ = std::move(handler); }
  const TNotifyEvent& OnSetDefaultLocals() const { return on_set_default_locals_; }
  void SetOnSetDefaultLocals(TNotifyEvent handler) { on_set_default_locals_ = std::move(handler); }
  // The report the dialog fills with the e-mail address and description; not owned.
  report::TReportData* ReportData = nullptr;

  // Replaces the message box (tests); the default is ShowMessageBox with button set 0.
  void SetShowMessage(TShowMessage show) { show_message_ = std::move(show); }

  // Shows the dialog and runs its modal loop until it closes.
  void ShowModal();

  // The user's actions, as the controls trigger them.
  void StartSending();
  void CancelClick();

  // The session ends under the dialog (a termination request): a report being sent is
  // finished first, for at most `finish_ms` before it is cancelled; no outcome is shown,
  // and the dialog (with a message box it shows) closes.
  void EndSession(int finish_ms = kSessionEndFinishMs);
  // The window system is gone and no event will run again: waits for a report being
  // sent to finish (at most `finish_ms`, then cancelled and waited for at most
  // `cancel_ms` more), writing what happened. True when no worker is left running.
  bool FinishWithoutDisplay(int finish_ms = kSessionEndFinishMs, int cancel_ms = kCancelWaitMs);
  TDumpOptionsState State() const { return state_; }
  TSendReportThread* SendThread() const { return thSend.get(); }

  // The controls, for the tests.
  controls::TPanel* ContentPanel() const { return pnlContent; }
  controls::TPanel* ProgressPanel() const { return pnlProgress; }
  controls::TZqButton* SendButton() const { return btnEMSend; }
  controls::TZqButton* CancelButton() const { return btnCancel; }
  controls::TLabel* ProgressLabel() const { return labProgress; }
  controls::TLabel* LanguageWarning() const { return labLangWarn; }
  controls::TNorvaEdit* EMailBox() const { return txtEMEmail; }
  QPlainTextEdit* DescriptionBox() const { return txtEMMessage; }
  controls::TSRichEdit* Text(int index) const;
  controls::TZqSystemButton* CloseButton() const { return sbClose; }

 signals:
  // The first paint of the dialog's window has happened (for the start-up benchmark).
  void firstPainted();

 protected:
  bool SetDefaultMessages() override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool KeepModalOnClose() const override { return waiting_for_worker_; }
  void paintEvent(QPaintEvent* event) override;

 private:
  void BuildLayout();
  void ShowPanel(controls::TPanel* panel);
  void FillReportData();
  void Localize();
  void SendThreadTerminated();
  void LinkClicked(const QString& link);

  TNotifyEvent on_report_send_request_;
  std::unique_ptr<TSendReportThread> thSend;
  TNotifyEvent on_set_default_locals_;
  TShowMessage show_message_;
  TDumpOptionsState state_ = TDumpOptionsState::Input;
  bool closing_ = false;
  bool session_ending_ = false;
  bool waiting_for_worker_ = false;  // closed while sending: the modal loop waits for the worker
  bool painted_ = false;

  controls::TZqTitleBar* labCaption = nullptr;
  controls::TZqSystemButton* sbClose = nullptr;
  controls::TPanel* pnlBackground = nullptr;
  controls::TPanel* pnlBodyMain = nullptr;
  controls::TPanel* pnlProgress = nullptr;
  controls::TLabel* labProgress = nullptr;
  controls::TKvProgressBar* pbProgress = nullptr;
  controls::TZqButton* btnCancel = nullptr;
  controls::TPanel* pnlContent = nullptr;
  controls::TPanel* pnlEMButtons = nullptr;
  controls::TLabel* labLangWarn = nullptr;
  controls::TZqButton* btnEMSend = nullptr;
  controls::TPanel* pnlEMEmail = nullptr;
  controls::TLabel* labEMEmail = nullptr;
  controls::TNorvaEdit* txtEMEmail = nullptr;
  controls::TPanel* pnlEMMsgContainer = nullptr;
  controls::TLabel* labEMMessage = nullptr;
  controls::TPanel* pnlEMMessage = nullptr;
  controls::TShape* shpActivitiesList = nullptr;
  QPlainTextEdit* txtEMMessage = nullptr;
  controls::TSRichEdit* reText1 = nullptr;
  controls::TSRichEdit* reText2 = nullptr;
  controls::TSRichEdit* reText3 = nullptr;
  controls::TPanel* pnlTop = nullptr;
  controls::TImage* imgStop = nullptr;
  controls::TLabel* labNeedYourHelp = nullptr;
};

}  // namespace tolvex::forms
