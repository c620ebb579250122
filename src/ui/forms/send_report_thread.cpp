#include "ui/forms/send_report_thread.h"

#include "host/log.h"
#include "lang/language.h"
#include "report/pipeline_messages.h"
#include "ui/controls/progress_bar.h"
#include "ui/controls/style/product_folder.h"
#include "ui/forms/main_thread_call.h"

#include <exception>

namespace tolvex::forms {

namespace {

// Shows a status text on a label control: its "Caption" when it has one, else Qt's text.
void ShowCaption(QWidget* label, const QString& text) {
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

TSendReportThread::~TSendReportThread() {
  // A completion handler must not run for a worker that is being destroyed.
  ClearOnTerminate();
  TerminateAndWait();
}

void TSendReportThread::CancelOperation() {
  std::lock_guard<std::mutex> guard(FCancelCS);
  FCancelled = true;
}

bool TSendReportThread::GetCancelled() const {
  std::lock_guard<std::mutex> guard(FCancelCS);
  return FCancelled;
}

void TSendReportThread::SetProgressMax(int32_t AMax) {
  if (IsMainThread() ? ProgressBar.isNull() : !has_progress_bar_.load()) return;
  SynchronizeCall([this, AMax] {
    if (controls::TKvProgressBar* bar = ProgressBar.data()) bar->SetMax(AMax);
  });
}

void TSendReportThread::SetProgress(int32_t AProgress) {
  if (IsMainThread() ? ProgressBar.isNull() : !has_progress_bar_.load()) return;
  SynchronizeCall([this, AProgress] {
    if (controls::TKvProgressBar* bar = ProgressBar.data()) bar->SetPosition(AProgress);
  });
}

void TSendReportThread::SetProgressText(const QString& AText) {
  if (IsMainThread() ? ProgressLabel.isNull() : !has_progress_label_.load()) return;
  SynchronizeCall([this, &AText] {
    if (QWidget* label = ProgressLabel.data()) ShowCaption(label, AText);
  });
}

QString TSendReportThread::GetMessage(const QString& id) const {
  return FLang ? FLang->GetMessage(id, true, true) : QString();
}

QString TSendReportThread::Text(const QString& id) const { return report::WorkerMessage(*this, id); }

void TSendReportThread::DoExecute() {
  try {
    // The targets are fixed before Start; the main thread keeps them while this runs.
    has_progress_bar_ = !ProgressBar.isNull();
    has_progress_label_ = !ProgressLabel.isNull();
    LanguageScope language_scope(FLang);
    FLang = std::make_unique<lang::TLanguage>(nullptr, true, QString());
    FLang->SetFolder(style::ProductFolder());
    if (FOnSetDefaultLocals) FOnSetDefaultLocals(this);
    // A missing language file keeps the built-in texts.
    FLang->LocalForm(QLatin1String(kPipelineMessagesSection), QString());
    RunRequest();
  } catch (...) {
    host::LogCurrentException(QStringLiteral("TSendReportThread.DoExecute"));
    FErrorMessage = QLatin1String(kWorkerInternalError);
  }
}

void TSendReportThread::RunRequest() {
  try {
    if (FOnReportSendRequest)
      FOnReportSendRequest(this);
    else
      FErrorMessage = Text(QStringLiteral("mgsIntError3"));
  } catch (const std::exception& error) {
    host::LogCurrentException(QStringLiteral("TSendReportThread.RunRequest"));
    FErrorMessage =
        Text(QStringLiteral("mgsIntError2")) + QLatin1Char('(') + QString::fromUtf8(error.what()) + QLatin1Char(')');
  }
}

}  // namespace tolvex::forms
