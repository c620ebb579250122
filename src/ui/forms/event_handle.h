// Manual-reset events with handle values, for the thread classes: each event is an
// eventfd. Set writes to it, reset drains it, and a wait polls one or more of them, so
// one wait can end on whichever event is set first. Setting does not consume: an event
// stays set until it is reset. The handle value 0 means "no event".
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>

namespace tolvex::forms {

using THandle = int;

// Waits without a time limit.
inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;
inline constexpr int kWaitTimeout = -1;
inline constexpr int kWaitFailed = -2;

// A new event, not set. 0 when the system refuses one (the failure is logged).
THandle CreateManualResetEvent();
// False when the handle is 0 or not an event.
bool SetEventHandle(THandle event);
bool ResetEventHandle(THandle event);
// Whether the event is set now (a wait of zero time); false for 0 or a bad handle.
bool IsEventSet(THandle event);

// Waits until one of the events is set or `timeout_ms` (kInfinite: no limit) has passed.
// Returns the index of the first set event in `events`, kWaitTimeout, or kWaitFailed when
// a handle is 0 or the wait itself fails.
int WaitForEvents(std::initializer_list<THandle> events, uint32_t timeout_ms);

// The poll time-out for a wait in milliseconds (-1 for kInfinite).
int PollTimeout(uint32_t timeout_ms);

// Exchanges the variable with 0 at once; when the old value was not 0, writes
// "CloseAndZeroHandle <value>" and closes it. A second call on the same variable does nothing.
void CloseAndZeroHandle(std::atomic<THandle>& handle);

}  // namespace tolvex::forms
