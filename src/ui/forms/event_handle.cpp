/*
 * Provides manually reset events on top of Linux eventfd counters. An event counts as set while
 * its counter is above zero, so poll reports it to every waiter until ResetEventHandle drains it.
 * The descriptors are non-blocking, so setting and resetting return at once and EAGAIN tells that
 * the wanted state already holds. A handle of 0 means "no event" throughout.
 */
#include "ui/forms/event_handle.h"

#include "host/log.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace tolvex::forms {

THandle CreateManualResetEvent() {
  int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) {
    host::LogLastError(QStringLiteral("CreateManualResetEvent"));
    return 0;
  }
  if (fd == 0) {
    // 0 stands for "no event": move a descriptor that landed on a closed stdin.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    if (moved < 0) {
      host::LogLastError(QStringLiteral("CreateManualResetEvent"));
      return 0;
    }
    fd = moved;
  }
  return fd;
}

bool SetEventHandle(THandle event) {
  if (event <= 0) return false;
  const uint64_t one = 1;
  for (;;) {
    if (::write(event, &one, sizeof one) == static_cast<ssize_t>(sizeof one)) return true;
    if (errno == EINTR) continue;
    // A counter at its limit is set already.
    return errno == EAGAIN;
  }
}

// One read brings the counter back to zero however often the event was set before.
bool ResetEventHandle(THandle event) {
  if (event <= 0) return false;
  uint64_t value = 0;
  for (;;) {
    if (::read(event, &value, sizeof value) == static_cast<ssize_t>(sizeof value)) return true;
    if (errno == EINTR) continue;
    return errno == EAGAIN;  // not set: nothing to drain
  }
}

bool IsEventSet(THandle event) { return WaitForEvents({event}, 0) == 0; }

// Longer waits are capped: 3000000000 ms becomes INT_MAX, as a plain cast could turn negative and
// make poll wait forever.
int PollTimeout(uint32_t timeout_ms) {
  if (timeout_ms == kInfinite) return -1;
  return timeout_ms > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(timeout_ms);
}

// Returns the position of the first set event in the list, so earlier events win when several are
// set. One invalid handle fails the call before any waiting.
int WaitForEvents(std::initializer_list<THandle> events, uint32_t timeout_ms) {
  std::vector<pollfd> fds;
  fds.reserve(events.size());
  for (THandle event : events) {
    if (event <= 0) return kWaitFailed;
    fds.push_back(pollfd{event, POLLIN, 0});
  }
  const int timeout = PollTimeout(timeout_ms);
  struct timespec start {};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  int remaining = timeout;
  for (;;) {
    const int n = ::poll(fds.data(), fds.size(), remaining);
    if (n > 0) {
      for (size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents & (POLLERR | POLLNVAL)) return kWaitFailed;
        if (fds[i].revents & POLLIN) return static_cast<int>(i);
      }
      return kWaitFailed;
    }
    if (n == 0) return kWaitTimeout;
    if (errno != EINTR) return kWaitFailed;
    // After a signal only the rest is waited for: with 5000 ms asked and 1200 spent, poll goes on
    // with 3800.
    if (timeout >= 0) {
      struct timespec now {};
      ::clock_gettime(CLOCK_MONOTONIC, &now);
      const long long spent = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
      if (spent >= timeout) return kWaitTimeout;
      remaining = static_cast<int>(timeout - spent);
    }
  }
}

void CloseAndZeroHandle(std::atomic<THandle>& handle) {
  // The exchange lets just one of several concurrent callers get the descriptor, so it is closed
  // once.
  const THandle old = handle.exchange(0);
  if (old == 0) return;
  host::LogTraceFmt(QStringLiteral("CloseAndZeroHandle %d"), {static_cast<long long>(old)});
  ::close(old);
}

}  // namespace tolvex::forms
