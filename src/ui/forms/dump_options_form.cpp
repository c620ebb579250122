/*
 * Asks the user about a crash report, sends it on a worker thread and shows the outcome. The state
 * goes from Input to Sending, perhaps Cancelling, then Result and Closed. StartSending sets up the
 * worker, whose end reaches SendThreadTerminated as a queued call that shows a message and closes
 * the dialog. Closing during sending sets closing_, cancels the worker and keeps the modal loop
 * until it stops or a time limit passes. EndSession and FinishWithoutDisplay first give a running
 * report time to finish and cancel it only after that.
 */
#include "ui/forms/dump_options_form.h"

#include "host/log.h"
#include "ui/controls/edit_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/label.h"
#include "ui/controls/panel.h"
#include "ui/controls/progress_bar.h"
#include "ui/controls/rich_edit.h"
#include "ui/controls/style/windows_color.h"
#include "ui/controls/system_button.h"
#include "ui/controls/title_bar.h"
#include "ui/forms/foreground_window.h"
#include "ui/forms/input_protector.h"
#include "ui/forms/message_box.h"
#include "ui/forms/open_url.h"
#include "ui/forms/window_placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <array>

namespace tolvex::forms {

namespace {

struct TDefaultMessage {
  const char* id;
  const char* text;
};

// The placeholders are filled in argument order: msgText1 takes the component and then the error
// source, which is itself the finished msgExByCode text. A changed text has to keep their number
// and order.
constexpr std::array<TDefaultMessage, 9> kDefaultMessages{{
    {"msgCaptionBand", kDumpOptionsBandCaption},
    {"msgText2",
     "We're terribly sorry that this happened today, but we rely on your help to get this problem fixed as quickly "
     "as possible. Please hit the \"Send\" button to send us a crash dump (a small piece of binary data from your "
     "computer memory that only developers can make any sense of). No personal data will be sent, we promise!"},
    {"msgText3",
     "Please try to restart the program (or the whole system) after sending. If this error appears repeatedly, "
     "please get in touch with our [url=cc]customer support[/url] to make sure your system isn't left in an "
     "unprotected state."},
    {"msgSuccess", "The report successfully sent. Thank you for your time."},
    {"msgSendError", "An error occured during sending the report (%s)."},
    {"msgText1",
     "It appears you've found a glitch in the system that caused the program to shut down.[eol][eol]Crashed "
     "component: %s[eol]Error source: %s"},
    {"msgExByCode", "Exception code %x"},
    {"msgCancelling", "Cancelling..."},
    {"msgReportKept", "The report could not be sent now. It is kept and will be sent automatically later."},
}};

}  // namespace

bool IsSupportedMessageLanguage(const QString& code) {
  static const std::array<QString, 5> kSupported{QStringLiteral("en-us"), QStringLiteral("de-de"),
                                                 QStringLiteral("fr-fr"), QStringLiteral("it-it"),
                                                 QStringLiteral("ru-ru")};
  // The whole code is compared without regard to case: "DE-DE" matches, while "de" alone or an
  // empty code does not.
  const QString lower = code.toLower();
  for (const QString& supported : kSupported) {
    if (lower == supported) return true;
  }
  return false;
}

TfrmDumpOptions::TfrmDumpOptions(QWidget* owner) : TNorvaPopupForm(owner, /*disable_settings_store=*/true) {
  SetDisableMessageBoxSettingsStore(true);
  setObjectName(QLatin1String(kDumpOptionsSection));
  BuildLayout();
  LayoutLoaded();
  ProtectInput(this);
  // The caption band shows the product's display name; without one (no settings store)
  // it keeps the design's caption rather than showing an empty band.
  if (lab_caption_->Caption().isEmpty()) lab_caption_->SetCaption(QString::fromLatin1(kDumpOptionsBandCaption));
  // The default way to show an outcome. SendThreadTerminated tests the function before calling it,
  // so with an empty one the dialog closes without a message.
  show_message_ = [](QWidget* owner, const QString& text) { return ShowMessageBox(text, 0, QString(), owner); };
}

TfrmDumpOptions::~TfrmDumpOptions() {
  // The worker goes first, while the controls it reports to still exist. A worker still
  // running was cancelled when the dialog closed; waiting for it cannot dead-lock, as it
  // never waits for this thread.
  closing_ = true;
  if (send_thread_) {
    // Cut before the cancel, so the worker's end no longer calls SendThreadTerminated on a dialog
    // that is being destroyed.
    send_thread_->disconnect(this);
    send_thread_->CancelOperation();
  }
  send_thread_.reset();
  state_ = TDumpOptionsState::Closed;
}

controls::TSRichEdit* TfrmDumpOptions::Text(int index) const {
  switch (index) {
    case 1:
      return re_text1_;
    case 2:
      return re_text2_;
    case 3:
      return re_text3_;
    default:
      return nullptr;
  }
}

bool TfrmDumpOptions::SetDefaultMessages() {
  TNorvaPopupForm::SetDefaultMessages();
  // The base class has set its own messages by now; false only says that there was no language
  // object to take these.
  if (Lang() == nullptr) return false;
  for (const TDefaultMessage& message : kDefaultMessages) {
    Lang()->SetMessage(QLatin1String(message.id), QString::fromUtf8(message.text), false);
  }
  return true;
}

void TfrmDumpOptions::ShowPanel(controls::TPanel* panel) {
  pnl_content_->setVisible(panel == pnl_content_);
  pnl_progress_->setVisible(panel == pnl_progress_);
}

void TfrmDumpOptions::Localize() {
  ShowPanel(pnl_content_);
  LocalizeForm(QLatin1String(kDumpOptionsSection), QString());
  if (const QString caption = Lang() ? Lang()->GetMessage(QStringLiteral("Caption"), true, false) : QString();
      !caption.isEmpty()) {
    setWindowTitle(caption);
  }

  // Without a report the texts are still built, with code 0 and an empty component name.
  const uint32_t code = report_data_ ? report_data_->ExCode : 0;
  const std::string exe = report_data_ ? report_data_->ExeName : std::string();
  // Built before msgText1, which includes it. The code is passed as a signed int with the same 32
  // bits: 0xC0000005 goes in as -1073741819.
  const QString exception_text =
      Lang() ? Lang()->GetMessageFmt(QStringLiteral("msgExByCode"), {static_cast<int>(static_cast<int32_t>(code))})
             : QString();
  const QString text1 =
      Lang() ? Lang()->GetMessageFmt(QStringLiteral("msgText1"), {exe, exception_text.toStdString()}) : QString();
  re_text1_->SetLinkText(text1, false, true);
  re_text2_->SetLinkText(LangMsg(QStringLiteral("msgText2")), false, true);
  re_text3_->SetLinkText(LangMsg(QStringLiteral("msgText3")), false, true);

  // No language object counts as an empty code, so the warning shows then too.
  lab_lang_warn_->setVisible(!IsSupportedMessageLanguage(Lang() ? Lang()->Local() : QString()));
  // Without a product display name the caption band speaks the dialog's language too.
  if (Lang() && Lang()->GetProductDisplayName().isEmpty())
    lab_caption_->SetCaption(LangMsg(QStringLiteral("msgCaptionBand")));
}

void TfrmDumpOptions::showEvent(QShowEvent* event) {
  TNorvaPopupForm::showEvent(event);
  // A spontaneous show comes from the window system, for example when a minimized window is
  // restored. Running Localize then would put the input panel back in place of a running progress
  // display.
  if (event->spontaneous()) return;
  Localize();
  // Centred on the screen it opens on, and inside its available area.
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    PlaceWindow(this, screen->availableGeometry().center());
  }
  btn_em_send_->setFocus(Qt::OtherFocusReason);
  BringToFrontLater();
}

void TfrmDumpOptions::paintEvent(QPaintEvent* event) {
  TNorvaPopupForm::paintEvent(event);
  if (!painted_) {
    painted_ = true;
    host::LogTrace("TfrmDumpOptions: first paint");
    emit firstPainted();
  }
}

void TfrmDumpOptions::ShowModal() { RunModal(); }

void TfrmDumpOptions::closeEvent(QCloseEvent* event) {
  // Once the dialog closes no outcome is shown; a report still being sent is cancelled,
  // and the modal loop runs on until the worker has stopped (bounded).
  closing_ = true;
  // Worked out before state_ becomes Closed, because the test reads the state. A worker that has
  // already finished needs neither a cancel nor a wait.
  const bool sending = send_thread_ && !send_thread_->isFinished() &&
                       (state_ == TDumpOptionsState::Sending || state_ == TDumpOptionsState::Cancelling);
  state_ = TDumpOptionsState::Closed;
  waiting_for_worker_ = sending;
  TNorvaPopupForm::closeEvent(event);
  if (sending) {
    host::LogTrace("TfrmDumpOptions: closed while sending; the outcome is not shown");
    // The cancel only asks the worker to stop. The modal loop ends at whichever comes first, the
    // worker's end or this timer, and the timer is dropped if the dialog is destroyed before it
    // fires.
    send_thread_->CancelOperation();
    // SendThreadTerminated ends the modal loop when the worker has stopped.
    QTimer::singleShot(kCancelWaitMs, this, [this] { EndModal(); });
  }
}

void TfrmDumpOptions::FillReportData() {
  if (report_data_ == nullptr) return;
  report_data_->EMail = txt_em_email_->Text().toStdString();
  report_data_->Description = txt_em_message_->toPlainText().toStdString();
}

void TfrmDumpOptions::StartSending() {
  // Sending starts from the input or after a shown result; a further request while a report is
  // being sent, cancelled or closed is ignored.
  if (state_ != TDumpOptionsState::Input && state_ != TDumpOptionsState::Result) return;
  send_thread_.reset();
  btn_em_send_->setEnabled(false);
  ShowPanel(pnl_progress_);
  // CancelClick may have disabled the button in an earlier run, and a disabled button would not
  // take the focus.
  btn_cancel_->setEnabled(true);
  btn_cancel_->setFocus(Qt::OtherFocusReason);
  // The user's address and description go into the report before the worker gets it and starts.
  FillReportData();

  auto worker = std::make_unique<TSendReportThread>();
  worker->SetProgressBar(pb_progress_);
  // Once "Cancelling..." shows, no later status text of the worker replaces it.
  connect(worker.get(), &TSendReportThread::ProgressTextChanged, lab_progress_, [this](const QString& text) {
    if (state_ == TDumpOptionsState::Sending) lab_progress_->SetCaption(text);
  });
  worker->SetReportData(report_data_);
  worker->SetOnReportSendRequest(on_report_send_request_);
  worker->SetOnSetDefaultLocals(on_set_default_locals_);
  // The end arrives as a queued call: the outcome is shown from the event loop, after the
  // worker's thread has left its work.
  connect(worker.get(), &QThread::finished, this, &TfrmDumpOptions::SendThreadTerminated, Qt::QueuedConnection);
  send_thread_ = std::move(worker);
  // Set before the start, because the progress handler above drops each text that arrives in
  // another state.
  state_ = TDumpOptionsState::Sending;
  host::LogTrace("TfrmDumpOptions: sending the report");
  send_thread_->Start();
}

void TfrmDumpOptions::CancelClick() {
  if (!send_thread_ || state_ != TDumpOptionsState::Sending) return;
  btn_cancel_->setEnabled(false);
  // The dialog stays open after this: the worker ends in its own time, and SendThreadTerminated
  // then closes the dialog without a message.
  send_thread_->CancelOperation();
  lab_progress_->SetCaption(LangMsg(QStringLiteral("msgCancelling")));
  state_ = TDumpOptionsState::Cancelling;
}

void TfrmDumpOptions::EndSession(int finish_ms) {
  const bool sending = state_ == TDumpOptionsState::Sending || state_ == TDumpOptionsState::Cancelling;
  if (!sending) {
    // A message box still open ends first; its caller then closes the dialog.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) modal->close();
    close();
    return;
  }
  // A repeated call neither starts a second timer nor extends the first.
  if (session_ending_) return;
  session_ending_ = true;
  host::LogTrace("TfrmDumpOptions: the session ends while sending; the report is finished first");
  QTimer::singleShot(finish_ms, this, [this] {
    // The worker may have ended or been cancelled by the user during the delay, and then nothing
    // is left to do. Otherwise its end still arrives at SendThreadTerminated, which shows no
    // message because session_ending_ is set.
    if (!send_thread_ || send_thread_->isFinished() || send_thread_->GetCancelled()) return;
    CancelUnfinishedSending();
  });
}

bool TfrmDumpOptions::FinishWithoutDisplay(int finish_ms, int cancel_ms) {
  if (!send_thread_ || send_thread_->isFinished()) return true;
  host::LogTrace("TfrmDumpOptions: the display is gone while sending; the report is finished first");
  // Blocks the calling thread, at most for both limits together: with 5000 and 2000 the report has
  // 5 seconds to finish and, once cancelled, 2 more to stop. Neither limit may be negative, since
  // the cast would turn -1 into 4294967295.
  bool ended = send_thread_->WaitForExNR(static_cast<uint32_t>(finish_ms));
  if (!ended) {
    CancelUnfinishedSending();
    ended = send_thread_->WaitForExNR(static_cast<uint32_t>(cancel_ms));
  }
  if (ended)
    TraceSendingEnded();
  else
    host::LogTrace("TfrmDumpOptions: sending did not stop; the report is abandoned");
  return ended;
}

void TfrmDumpOptions::CancelUnfinishedSending() {
  host::LogTrace("TfrmDumpOptions: the report was not finished in time; sending is cancelled");
  // Needs an existing worker, which both callers check, and does not wait for it to stop.
  send_thread_->CancelOperation();
}

void TfrmDumpOptions::TraceSendingEnded() const {
  host::LogTraceFmt("TfrmDumpOptions: sending ended, success %s, cancelled %s",
                    {send_thread_->Success(), send_thread_->GetCancelled()});
}

void TfrmDumpOptions::SendThreadTerminated() {
  if (!send_thread_) return;
  if (closing_) {
    EndModal();
    return;
  }
  // Set before the message box opens, so that an EndSession arriving meanwhile sees that nothing
  // is being sent and closes the box and the dialog.
  state_ = TDumpOptionsState::Result;
  btn_em_send_->setEnabled(true);
  QString text;
  if (send_thread_->Success()) {
    text = LangMsg(QStringLiteral("msgSuccess"));
  } else if (!send_thread_->GetCancelled()) {
    text = Lang() ? Lang()->GetMessageFmt(QStringLiteral("msgSendError"), {send_thread_->ErrorMessage().toStdString()})
                  : QString();
    if (send_thread_->ReportData() && send_thread_->ReportData()->KeptForLater)
      text += QStringLiteral("\r\r") + LangMsg(QStringLiteral("msgReportKept"));
  }
  TraceSendingEnded();
  if (session_ending_) text.clear();  // no one is there to read it
  if (!text.isEmpty()) host::LogTraceFmt("TfrmDumpOptions: showing '%s'", {text.toStdString()});
  if (!text.isEmpty() && show_message_) {
    // The message box runs its own event loop, in which the dialog can be destroyed. The guarded
    // pointer is then null, and no member may be touched any more.
    QPointer<TfrmDumpOptions> self(this);
    show_message_(this, text);
    if (!self) return;
  }
  close();
}

// Without a language object the topic is opened with an empty language code.
void TfrmDumpOptions::LinkClicked(const QString& link) { OpenLinkTopic(Lang() ? Lang()->Local() : QString(), link); }

}  // namespace tolvex::forms
