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

void TEventsContainer::SendWorkBegin(IWorkConnection* /*ASender*/, TWorkMode /*AWorkMode*/, int64_t AWorkCountMax) {
  if (CurrentSendThread) CurrentSendThread->SetProgressMax(static_cast<int32_t>(static_cast<uint32_t>(AWorkCountMax)));
}

void TEventsContainer::SendWork(IWorkConnection* ASender, TWorkMode /*AWorkMode*/, int64_t AWorkCount) {
  if (!CurrentSendThread) return;
  if (CurrentSendThread->GetCancelled()) {
    if (ASender) ASender->Disconnect();
    return;
  }
  CurrentSendThread->SetProgress(static_cast<int32_t>(static_cast<uint32_t>(AWorkCount)));
}

void TEventsContainer::DoReportSendRequest(forms::TKvThread* Sender) {
  auto* worker = dynamic_cast<forms::TSendReportThread*>(Sender);
  if (!worker) return;
  if (!worker->FReportData) throw std::invalid_argument("the send worker has no report");
  const int32_t result = report::PrepareAndSendReport(*worker->FReportData, worker);
  if (result == report::kReportSent)
    worker->FSuccess = true;
  else
    worker->FErrorMessage = report::WorkerMessage(*worker, report::ResultMessageId(result));
}

void TEventsContainer::SetDefLocals(forms::TKvThread* Sender) {
  auto* worker = dynamic_cast<forms::TSendReportThread*>(Sender);
  if (!worker || !worker->Lang()) return;
  for (const report::TPipelineMessage& message : report::PipelineDefaultMessages())
    worker->Lang()->SetMessage(QString::fromUtf16(message.id), QString::fromUtf16(message.text), false);
}

TEventsContainer* EventsContainer() { return g_instance.load(); }

TEventsContainerScope::TEventsContainerScope() {
  TEventsContainer* expected = nullptr;
  auto* holder = new TEventsContainer();
  if (g_instance.compare_exchange_strong(expected, holder)) {
    own_ = holder;
    report::SetWorkEvents(holder);
  } else {
    delete holder;  // one holder per process
  }
}

TEventsContainerScope::~TEventsContainerScope() {
  if (!own_) return;
  report::SetWorkEvents(nullptr);
  TEventsContainer* expected = own_;
  g_instance.compare_exchange_strong(expected, nullptr);
  delete own_;
}

}  // namespace tolvex::app
