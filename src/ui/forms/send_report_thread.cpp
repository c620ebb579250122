/*
 * Runs one send job on a worker thread: DoExecute prepares the language object and then calls the
 * request handler through RunRequest, which turns failures into an error text. Progress leaves as
 * signals that the connected controls apply in their own thread, while the cancel flag is shared
 * under a mutex. The handlers must be set before the start, and the outcome read after the end.
 */
#include "ui/forms/send_report_thread.h"

#include "host/log.h"
#include "lang/language.h"
#include "report/pipeline_messages.h"
#include "ui/controls/progress_bar.h"
#include "ui/controls/style/product_folder.h"

#include <exception>

namespace tolvex::forms {

namespace {

// Shows a status text on a label control: its "Caption" when it has one, else Qt's text.
void ShowCaption(QWidget* label, const QString& text) {
  // A property added at run time is absent from the meta-object, so both places are checked.
  // Setting "Caption" on a widget without one would only create a dynamic property and leave the
  // visible text unchanged.
  const bool has_caption = label->metaObject()->indexOfProperty("Caption") >= 0 ||
                           label->dynamicPropertyNames().contains(QByteArrayLiteral("Caption"));
  label->setProperty(has_caption ? "Caption" : "text", text);
}

// Frees the language object when the thread body ends in any way.
class LanguageScope {
 public:
  explicit LanguageScope(std::unique_ptr<lang::TLanguage>& language) : language_(language) {}
  ~LanguageScope() { language_.reset(); }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;

 private:
  std::unique_ptr<lang::TLanguage>& language_;
};

}  // namespace

TSendReportThread::TSendReportThread() : TThreadEx(QStringLiteral("TSendReportThread")) {}

// Waits here, while this class's members still exist; the base destructor's own wait would come
// after they are gone.
TSendReportThread::~TSendReportThread() { TerminateAndWait(); }

// This flag is separate from the stop event: Terminate does not set it, and GetCancelled reads
// nothing else.
void TSendReportThread::CancelOperation() {
  std::lock_guard<std::mutex> guard(cancel_lock_);
  cancelled_ = true;
}

bool TSendReportThread::GetCancelled() const {
  std::lock_guard<std::mutex> guard(cancel_lock_);
  return cancelled_;
}

void TSendReportThread::SetProgressMax(int32_t max) { emit ProgressMaxChanged(max); }

void TSendReportThread::SetProgress(int32_t progress) { emit ProgressChanged(progress); }

void TSendReportThread::SetProgressText(const std::string& text) {
  emit ProgressTextChanged(QString::fromStdString(text));
}

void TSendReportThread::SetProgressBar(controls::TKvProgressBar* bar) {
  if (!bar) return;
  // With the bar as context object, the lambda runs in the bar's thread and the connection ends
  // with the bar, so the captured pointer is not used after that.
  connect(this, &TSendReportThread::ProgressMaxChanged, bar, [bar](int max) { bar->SetMax(max); });
  connect(this, &TSendReportThread::ProgressChanged, bar, [bar](int progress) { bar->SetPosition(progress); });
}

void TSendReportThread::SetProgressLabel(QWidget* label) {
  if (!label) return;
  connect(this, &TSendReportThread::ProgressTextChanged, label,
          [label](const QString& text) { ShowCaption(label, text); });
}

std::string TSendReportThread::GetMessage(const std::string& id) const {
  return lang_ ? lang_->GetMessage(QString::fromStdString(id), true, true).toStdString() : std::string();
}

QString TSendReportThread::Text(const QString& id) const {
  return QString::fromStdString(report::WorkerMessage(*this, id.toStdString()));
}

void TSendReportThread::DoExecute() {
  try {
    // Must precede the creation of the object, so that a throw in any later step still frees it on
    // this thread.
    LanguageScope language_scope(lang_);
    lang_ = std::make_unique<lang::TLanguage>(nullptr, true, QString());
    lang_->SetFolder(style::ProductFolder());
    if (on_set_default_locals_) on_set_default_locals_(*this);
    // A missing language file keeps the built-in texts.
    lang_->LocalForm(QLatin1String(kPipelineMessagesSection), QString());
    RunRequest();
  } catch (...) {
    // The scope above has already ended here, so lang_ is null and the error has to be a fixed
    // text.
    host::LogCurrentException("TSendReportThread.DoExecute");
    error_message_ = QLatin1String(kWorkerInternalError);
  }
}

void TSendReportThread::RunRequest() {
  try {
    if (on_report_send_request_)
      on_report_send_request_(*this);
    else
      error_message_ = Text(QStringLiteral("mgsIntError3"));
  } catch (const std::exception& error) {
    // Handled inside RunRequest because the language object is still alive here and can supply the
    // text. An exception with the message "timeout" yields that text followed by "(timeout)".
    // Anything not derived from std::exception passes on to DoExecute's handler.
    host::LogCurrentException("TSendReportThread.RunRequest");
    error_message_ =
        Text(QStringLiteral("mgsIntError2")) + QLatin1Char('(') + QString::fromUtf8(error.what()) + QLatin1Char(')');
  }
}

}  // namespace tolvex::forms
