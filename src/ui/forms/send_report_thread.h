// TSendReportThread: the dialog's send worker. On its own thread it creates its own
// language object (built-in texts through the set-defaults event, then the section
// "ExceptCatcherMsgs" of the language file), runs the pipeline through the request
// event with itself as progress, cancel and language provider, and leaves the outcome
// (Success / ErrorMessage) for the dialog to read once it has ended.
//
// Progress values and status texts leave the worker as queued signals: the worker
// never waits for the GUI thread, and the GUI thread applies them in the order they
// were sent. The end is QThread's `finished` signal, queued to whoever listens.
//
// Failure behaviour (Success stays false in each case):
// - no request handler: ErrorMessage = the text of "mgsIntError3";
// - the pipeline failed with result N: the text of "msgMakeDumpError" + N;
// - the handler raised a std::exception with message M: the text of "mgsIntError2"
//   followed by "(M)";
// - creating or loading the language object failed, or anything else was raised:
//   "Internal error (1)".
// Nothing escapes the thread body. A text the language gives empty falls back to the
// built-in English one.
#pragma once

#include "report/report_data.h"
#include "report/send_worker.h"
#include "ui/forms/report_send_handlers.h"
#include "ui/forms/thread_ex.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <mutex>

namespace tolvex::lang {
class TLanguage;
}
namespace tolvex::controls {
class TKvProgressBar;
}

namespace tolvex::forms {

// The section of the language files that holds the pipeline's texts.
inline constexpr char kPipelineMessagesSection[] = "ExceptCatcherMsgs";
// The error text when the worker itself failed (not translated: there may be no
// language object to ask).
inline constexpr char kWorkerInternalError[] = "Internal error (1)";

class TSendReportThread : public TThreadEx, public report::ISendReportWorker {
  Q_OBJECT

 public:
  // Made suspended on the GUI thread; Start() runs it.
  TSendReportThread();
  // Waits for the thread body (which never waits for the GUI thread).
  ~TSendReportThread() override;

  // Sets the cancel flag (any thread); the pipeline stops at its next check and an
  // upload in progress is broken at its next work event.
  void CancelOperation();
  // The cancel flag (any thread).
  bool GetCancelled() const override;

  // Any thread: the value goes out as a queued signal; without a listener nothing happens.
  void SetProgressMax(int32_t max) override;
  void SetProgress(int32_t progress) override;
  void SetProgressText(const std::string& text) override;
  // The text of `id` in the worker's language object, markup processed; empty while the
  // worker has no language object (before and after its thread body).
  std::string GetMessage(const std::string& id) const override;

  // GUI thread, before Start: the controls that show the progress (the bar's position
  // and maximum, the label's "Caption" property or Qt's "text" without one). A control
  // that goes away first simply stops receiving.
  void SetProgressBar(controls::TKvProgressBar* bar);
  void SetProgressLabel(QWidget* label);

  // Set before Start, never changed while the thread runs.
  report::TReportData* ReportData() const { return report_data_; }
  void SetReportData(report::TReportData* report) { report_data_ = report; }  // not owned
  void SetOnReportSendRequest(TNotifyEvent handler) { on_report_send_request_ = std::move(handler); }
  void SetOnSetDefaultLocals(TNotifyEvent handler) { on_set_default_locals_ = std::move(handler); }

  // The worker's own language object: exists only while the thread body runs, and only
  // on the worker's thread.
  lang::TLanguage* Lang() const { return lang_.get(); }

  // Written on the worker's thread (by the request handler), read once it has ended.
  bool Success() const { return success_; }
  void SetSuccess() { success_ = true; }
  const QString& ErrorMessage() const { return error_message_; }
  void SetErrorMessage(const QString& text) { error_message_ = text; }

 signals:
  void ProgressMaxChanged(int max);
  void ProgressChanged(int progress);
  void ProgressTextChanged(const QString& text);

 protected:
  void DoExecute() override;

 private:
  void RunRequest();
  QString Text(const QString& id) const;

  mutable std::mutex cancel_lock_;
  bool cancelled_ = false;
  std::unique_ptr<lang::TLanguage> lang_;
  report::TReportData* report_data_ = nullptr;
  TNotifyEvent on_report_send_request_;
  TNotifyEvent on_set_default_locals_;
  QString error_message_;
  bool success_ = false;
};

}  // namespace tolvex::forms
