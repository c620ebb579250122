// How the dialog action ends when the session ends under it. A SIGTERM (sent at logout,
// or by anyone ending the program) reaches the dialog as a queued call through a
// self-pipe and ends it the way the dialog's EndSession says: a report being sent is
// finished first. A broken connection to the X server makes Qt end the process at once;
// its warning is caught first, the report being sent is finished (bounded) and the
// crashed process is ended before the program exits, so neither way loses a report the
// user agreed to or leaves the crashed process waiting.
#pragma once

#include <cstdint>
#include <memory>

class QSocketNotifier;

namespace tolvex::forms {
class TfrmDumpOptions;
}

namespace tolvex::app {

class TSessionEndWatch {
 public:
  // Watches while it lives; `crashed_pid` is ended when the display is lost.
  TSessionEndWatch(forms::TfrmDumpOptions* dialog, uint32_t crashed_pid);
  ~TSessionEndWatch();
  TSessionEndWatch(const TSessionEndWatch&) = delete;
  TSessionEndWatch& operator=(const TSessionEndWatch&) = delete;

 private:
  void OnTerminationRequest();

  forms::TfrmDumpOptions* dialog_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tolvex::app
