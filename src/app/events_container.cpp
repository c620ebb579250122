/*
 * Connects the dialog's send worker to the report pipeline and publishes one holder per process
 * through an atomic pointer. A scope object creates the holder and withdraws it at its end, so a
 * pointer from EventsContainer must not be used after that scope.
 */
#include "app/events_container.h"

#include "lang/language.h"
#include "report/pipeline.h"
#include "report/pipeline_messages.h"
#include "ui/forms/send_report_thread.h"

#include <atomic>
#include <stdexcept>

namespace tolvex::app {

namespace {

std::atomic<TEventsContainer*> g_instance{nullptr};

}  // namespace

void TEventsContainer::DoReportSendRequest(forms::TSendReportThread& sender) {
  report::TReportData* report = sender.ReportData();
  if (!report) throw std::invalid_argument("the send worker has no report");
  // Runs the whole pipeline on the calling thread and returns only with its result.
  const int32_t result = report::PrepareAndSendReport(*report, &sender);
  if (result == report::kReportSent)
    sender.SetSuccess();
  else
    sender.SetErrorMessage(QString::fromStdString(report::WorkerMessage(sender, report::ResultMessageId(result))));
}

void TEventsContainer::SetDefLocals(forms::TSendReportThread& sender) {
  lang::TLanguage* language = sender.Lang();
  if (!language) return;
  for (const report::TPipelineMessage& message : report::PipelineDefaultMessages())
    language->SetMessage(QString::fromUtf8(message.id), QString::fromUtf8(message.text), false);
}

TEventsContainer* EventsContainer() { return g_instance.load(); }

TEventsContainerScope::TEventsContainerScope() {
  TEventsContainer* expected = nullptr;
  auto* holder = new TEventsContainer();
  // The exchange succeeds only while no holder is published, so of two competing scopes exactly
  // one owns the instance.
  if (g_instance.compare_exchange_strong(expected, holder))
    own_ = holder;
  else
    delete holder;  // one holder per process
}

TEventsContainerScope::~TEventsContainerScope() {
  // A scope that lost in the constructor leaves the other's holder alone.
  if (!own_) return;
  TEventsContainer* expected = own_;
  // Withdrawn before deletion, so later callers get null instead of a freed object.
  g_instance.compare_exchange_strong(expected, nullptr);
  delete own_;
}

}  // namespace tolvex::app
