#include "app/session_end.h"

#include "host/log.h"
#include "platform/terminate_process.h"
#include "ui/forms/dump_options_form.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace tolvex::app {

namespace {

// The self-pipe: the signal handler writes one byte, the GUI thread reads it.
int g_pipe[2] = {-1, -1};
// The watch whose dialog a lost display ends (one at a time; GUI thread only).
std::atomic<forms::TfrmDumpOptions*> g_dialog{nullptr};
uint32_t g_crashed_pid = 0;
QtMessageHandler g_previous_handler = nullptr;

void OnSigterm(int /*signal*/) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

// Qt's xcb plugin writes this warning and then ends the process with exit().
bool IsDisplayLost(const QString& message) { return message.startsWith(QLatin1String("The X11 connection broke")); }

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  forms::TfrmDumpOptions* dialog = IsDisplayLost(message) ? g_dialog.exchange(nullptr) : nullptr;
  if (dialog) {
    host::LogTraceFmt("ShowReportDialog: the display is gone (%s)", {message.toStdString()});
    dialog->FinishWithoutDisplay();
    platform::TerminateParentProcess(g_crashed_pid);
    std::fflush(nullptr);
    ::_exit(0);
  }
  if (g_previous_handler) g_previous_handler(type, context, message);
}

}  // namespace

TSessionEndWatch::TSessionEndWatch(forms::TfrmDumpOptions* dialog, uint32_t crashed_pid) : dialog_(dialog) {
  g_dialog = dialog;
  g_crashed_pid = crashed_pid;
  g_previous_handler = qInstallMessageHandler(OnQtMessage);
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    host::LogLastError("TSessionEndWatch", errno);
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { OnTerminationRequest(); });
  struct sigaction action {};
  action.sa_handler = OnSigterm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
}

TSessionEndWatch::~TSessionEndWatch() {
  qInstallMessageHandler(g_previous_handler);
  g_previous_handler = nullptr;
  g_dialog = nullptr;
  if (g_pipe[0] < 0) return;
  // From here on a SIGTERM ends the program as it always does; the crashed process is
  // ended next by the caller.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  ::sigaction(SIGTERM, &action, nullptr);
  notifier_.reset();
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

void TSessionEndWatch::OnTerminationRequest() {
  char bytes[16];
  while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
  }
  host::LogTrace("ShowReportDialog: termination requested");
  dialog_->EndSession();
}

}  // namespace tolvex::app
