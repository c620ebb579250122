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
  report::TReportData* ReportData() const { return report_data_; }
  void SetReportData(report::TReportData* report) { report_data_ = report; }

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
  TSendReportThread* SendThread() const { return send_thread_.get(); }

  // The controls, for the tests.
  controls::TPanel* ContentPanel() const { return pnl_content_; }
  controls::TPanel* ProgressPanel() const { return pnl_progress_; }
  controls::TZqButton* SendButton() const { return btn_em_send_; }
  controls::TZqButton* CancelButton() const { return btn_cancel_; }
  controls::TLabel* ProgressLabel() const { return lab_progress_; }
  controls::TLabel* LanguageWarning() const { return lab_lang_warn_; }
  controls::TNorvaEdit* EMailBox() const { return txt_em_email_; }
  QPlainTextEdit* DescriptionBox() const { return txt_em_message_; }
  controls::TSRichEdit* Text(int index) const;
  controls::TZqSystemButton* CloseButton() const { return sb_close_; }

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
  // The trace lines of a report not finished in time (then cancelled) and of the end of sending.
  void CancelUnfinishedSending();
  void TraceSendingEnded() const;
  void LinkClicked(const QString& link);

  report::TReportData* report_data_ = nullptr;
  TNotifyEvent on_report_send_request_;
  std::unique_ptr<TSendReportThread> send_thread_;
  TNotifyEvent on_set_default_locals_;
  TShowMessage show_message_;
  TDumpOptionsState state_ = TDumpOptionsState::Input;
  bool closing_ = false;
  bool session_ending_ = false;
  bool waiting_for_worker_ = false;  // closed while sending: the modal loop waits for the worker
  bool painted_ = false;

  controls::TZqTitleBar* lab_caption_ = nullptr;
  controls::TZqSystemButton* sb_close_ = nullptr;
  controls::TPanel* pnl_background_ = nullptr;
  controls::TPanel* pnl_body_main_ = nullptr;
  controls::TPanel* pnl_progress_ = nullptr;
  controls::TLabel* lab_progress_ = nullptr;
  controls::TKvProgressBar* pb_progress_ = nullptr;
  controls::TZqButton* btn_cancel_ = nullptr;
  controls::TPanel* pnl_content_ = nullptr;
  controls::TPanel* pnl_em_buttons_ = nullptr;
  controls::TLabel* lab_lang_warn_ = nullptr;
  controls::TZqButton* btn_em_send_ = nullptr;
  controls::TPanel* pnl_em_email_ = nullptr;
  controls::TLabel* lab_em_email_ = nullptr;
  controls::TNorvaEdit* txt_em_email_ = nullptr;
  controls::TPanel* pnl_em_msg_container_ = nullptr;
  controls::TLabel* lab_em_message_ = nullptr;
  controls::TPanel* pnl_em_message_ = nullptr;
  controls::TShape* shp_activities_list_ = nullptr;
  QPlainTextEdit* txt_em_message_ = nullptr;
  controls::TSRichEdit* re_text1_ = nullptr;
  controls::TSRichEdit* re_text2_ = nullptr;
  controls::TSRichEdit* re_text3_ = nullptr;
  controls::TPanel* pnl_top_ = nullptr;
  controls::TImage* img_stop_ = nullptr;
  controls::TLabel* lab_need_your_help_ = nullptr;
};

}  // namespace tolvex::forms
