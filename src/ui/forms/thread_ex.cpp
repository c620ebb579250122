#include "ui/forms/thread_ex.h"

#include "ui/forms/main_thread_call.h"

namespace tolvex::forms {

TThreadEx::TThreadEx(QString class_name) : TKvThread(std::move(class_name)) {
  FEvStop = CreateManualResetEvent();
  FEvDone = CreateManualResetEvent();
  FEvWakeUp = CreateManualResetEvent();
}

TThreadEx::~TThreadEx() {
  TerminateAndWait();
  CloseAndZeroHandle(FEvWakeUp);
  CloseAndZeroHandle(FEvStop);
  CloseAndZeroHandle(FEvDone);
}

void TThreadEx::Execute() {
  SetRunning(true);
  try {
    DoExecute();
  } catch (...) {
    SetRunning(false);
    SetEventHandle(FEvDone.load());
    throw;
  }
  SetRunning(false);
  SetEventHandle(FEvDone.load());
}

void TThreadEx::Terminate() {
  if (const THandle stop = FEvStop.load()) SetEventHandle(stop);
  TKvThread::Terminate();
}

bool TThreadEx::Terminated() const {
  const THandle stop = FEvStop.load();
  return stop ? IsEventSet(stop) : TerminateRequested();
}

bool TThreadEx::SleepEx(uint32_t milliseconds) {
  FSleeping = true;
  const int result = WaitForEvents({FEvStop.load(), FEvWakeUp.load()}, milliseconds);
  ResetEventHandle(FEvWakeUp.load());
  FSleeping = false;
  return result != 0;
}

void TThreadEx::WakeUp() {
  const THandle wake_up = FEvWakeUp.load();
  if (wake_up && FSleeping.load()) SetEventHandle(wake_up);
}

bool TThreadEx::WaitForEx(uint32_t timeout_ms) {
  if (!Running()) return true;
  return WaitServingHandOffs(FEvDone.load(), timeout_ms);
}

bool TThreadEx::WaitForExNR(uint32_t timeout_ms) { return WaitServingHandOffs(FEvDone.load(), timeout_ms); }

void TThreadEx::SetThreadName(const QString& name) { NameThreadForDebugger(NativeHandle(), name); }

}  // namespace tolvex::forms
