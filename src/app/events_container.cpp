#include "app/events_container.h"

#include <atomic>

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
