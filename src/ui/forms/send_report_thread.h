// TSendReportThread: the dialog's send worker. On its own thread it creates its own
// language object (built-in texts through FOnSetDefaultLocals, then the section
// "ExceptCatcherMsgs" of the language file), runs the pipeline through
// FOnReportSendRequest with itself as progress, cancel and language provider, and leaves
// the outcome in FSuccess / FErrorMessage for the dialog to read once it has ended.
//
// Progress values and status texts reach ProgressBar and ProgressLabel through
// synchronous hand-offs to the main thread (the worker blocks until the value is
// applied; on the main thread itself a hand-off runs at once). Destroying the worker on
// the main thread waits for its thread body and keeps serving its pending hand-offs
// meanwhile, so the two threads never wait for each other. The completion handler
// (SetOnTerminate) is dropped when the destruction begins: it never runs for a worker
// that is going away.
//
// Failure behaviour (FSuccess stays false in each case):
// - no request handler: FErrorMessage = the text of "mgsIntError3";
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

#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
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
 public:
  // Created suspended on the main thread; Start() runs it.
  TSendReportThread();
  // Drops the completion handler, then waits for the thread body (serving hand-offs).
  ~TSendReportThread() override;

  // Sets the cancel flag (any thread); the pipeline stops at its next check and an
  // upload in progress is broken at its next work event.
  void CancelOperation();
  // The cancel flag (any thread).
  bool GetCancelled() const override;

  // Worker thread (run at once when called on the main thread). Without a target control
  // nothing is handed over and the call returns at once.
  void SetProgressMax(int32_t AMax) override;
  void SetProgress(int32_t AProgress) override;
  void SetProgressText(const QString& AText) override;
  // The text of `id` in the worker's language object, markup processed; empty while the
  // worker has no language object (before and after its thread body).
  QString GetMessage(const QString& id) const override;

  // The worker's own language object: exists only while the thread body runs, and only
  // on the worker's thread.
  lang::TLanguage* Lang() const { return FLang.get(); }

  // Filled by the dialog before Start, never changed while the thread runs; the controls
  // outlive the worker (a control that is gone by the time a hand-off runs is skipped).
  QPointer<controls::TKvProgressBar> ProgressBar;  // position and maximum
  QPointer<QWidget> ProgressLabel;                 // its "Caption" property (Qt's "text" without one)
  report::TReportData* FReportData = nullptr;      // not owned
  TNotifyEvent FOnReportSendRequest;
  TNotifyEvent FOnSetDefaultLocals;

  // Written by the worker's thread (the request handler), read by the dialog once the
  // thread body has ended.
  QString FErrorMessage;
  bool FSuccess = false;

 protected:
  void DoExecute() override;

 private:
  void RunRequest();
  QString Text(const QString& id) const;

  mutable std::mutex FCancelCS;
  bool FCancelled = false;
  std::unique_ptr<lang::TLanguage> FLang;
  // Whether the targets were set when the thread body began.
  std::atomic<bool> has_progress_bar_{false};
  std::atomic<bool> has_progress_label_{false};
};

}  // namespace tolvex::forms
