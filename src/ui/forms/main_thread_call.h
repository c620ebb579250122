// Synchronous hand-offs from worker threads to the main (GUI) thread.
//
// A worker hands a call to the main thread and blocks until it has run there. The
// main thread runs queued hand-offs from its event loop and from every wait of this
// unit, so a main thread that waits for a worker never waits for a worker that waits
// for it. A hand-off made on the main thread runs at once: queuing it there (as a
// blocking queued call does) would wait for itself forever.
#pragma once

#include "ui/forms/event_handle.h"

#include <cstdint>
#include <functional>

namespace tolvex::forms {

// The thread of the application object; without one, the process's first thread.
bool IsMainThread();

// Runs `method` on the main thread and returns after it has run. An exception the
// method throws is raised again on the calling thread. A worker blocks until the main
// thread serves the call (its event loop or a wait of this unit).
void SynchronizeCall(const std::function<void()>& method);

// On the main thread: runs every queued hand-off, in order; true when any ran.
// On another thread: does nothing and returns false.
bool CheckSynchronize();

// Waits until `event` is set or the time runs out, running queued hand-offs meanwhile
// when called on the main thread (and nothing else: no input, timers or repaints).
// True when the event was set; false after the time-out or when the wait fails.
bool WaitServingHandOffs(THandle event, uint32_t timeout_ms);

}  // namespace tolvex::forms
