#include "report/work_events.h"

#include <atomic>

namespace tolvex::report {

namespace {

std::atomic<IWorkEvents*> g_receiver{nullptr};

}  // namespace

IWorkEvents* WorkEvents() { return g_receiver.load(); }

void SetWorkEvents(IWorkEvents* receiver) { g_receiver.store(receiver); }

}  // namespace tolvex::report
