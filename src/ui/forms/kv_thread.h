// The base of the program's own worker threads. Each thread object registers its
// thread under its class name in a process-wide registry, names the thread for
// debuggers and writes "TKT+<class>:<tid>" when it is created and "TKT-<class>:<tid>"
// when it is destroyed.
//
// The thread exists from construction on but runs Execute only after Start. Its end
// is waited for on destruction; on the main thread that wait keeps running the
// thread's pending hand-offs to the main thread, so the two never wait for each other.
// Creating the thread raises std::system_error when the system refuses one.
#pragma once

#include <QString>

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace tolvex::forms {

// One entry of the thread-name registry.
struct TThreadName {
  uint32_t TID = 0;
  QString Name;
};

// Under the registry lock: replaces the name of `tid` or appends an entry, then names
// the thread `handle` for debuggers.
void RegisterThreadName(uint32_t tid, const QString& name, pthread_t handle);
// Under the registry lock: deletes the first entry of `tid`.
void UnregisterThreadName(uint32_t tid);
// The registered name of `tid`, empty when there is none; and how many entries it has.
QString RegisteredThreadName(uint32_t tid);
int RegisteredThreadEntries(uint32_t tid);

// The name as the system keeps it for debuggers: the text in the locale's encoding, cut
// to 15 bytes without splitting a character.
QByteArray DebuggerThreadName(const QString& name);
// Names the thread; a name the system refuses is logged and otherwise ignored.
void NameThreadForDebugger(pthread_t handle, const QString& name);

// The calling thread's system identifier.
uint32_t CurrentThreadID();

class TKvThread {
 public:
  // Creates the thread suspended; Start runs Execute on it. `class_name` is the name
  // registered and traced (the class name of the most derived thread class).
  explicit TKvThread(QString class_name);
  // Unregisters, ends the thread (a thread never started ends without running Execute)
  // and waits for it, then writes "TKT-<class>:<tid>".
  virtual ~TKvThread();
  TKvThread(const TKvThread&) = delete;
  TKvThread& operator=(const TKvThread&) = delete;

  // Lets a suspended thread run Execute; later calls do nothing.
  void Start();
  // The platform's own terminate request; Execute may look at TerminateRequested.
  virtual void Terminate();
  bool TerminateRequested() const { return terminate_requested_.load(); }
  // True once Execute and the completion handler are over (or the thread ended unstarted).
  bool Finished() const { return finished_.load(); }

  uint32_t ThreadID() const { return tid_; }
  const QString& ClassName() const { return class_name_; }
  // An exception that escaped Execute (it is logged as well); null when none did.
  std::exception_ptr FatalException() const;

  // Called on the main thread, through a hand-off, when Execute is over. Set it before
  // Start; ClearOnTerminate (main thread) drops it at any time, also while the thread runs.
  void SetOnTerminate(std::function<void()> handler);
  void ClearOnTerminate();

  // Runs `method` on the main thread and waits for it (at once when already there).
  static void SynchronizeEx(const std::function<void()>& method);

 protected:
  // The thread's work.
  virtual void Execute() = 0;
  // Ends the thread and waits for it (serving hand-offs when on the main thread). A most
  // derived destructor calls it first whenever Execute uses that class's members, so the
  // thread never sees a half-destroyed object. Calling it again does nothing.
  void WaitForEnd();
  pthread_t NativeHandle() { return native_handle_; }

 private:
  enum class Gate { kWaiting, kRun, kSkip };
  void ThreadMain();

  const QString class_name_;
  uint32_t tid_ = 0;
  pthread_t native_handle_{};
  std::mutex lock_;
  std::condition_variable gate_changed_;
  Gate gate_ = Gate::kWaiting;
  bool tid_known_ = false;
  std::atomic<bool> terminate_requested_{false};
  std::atomic<bool> finished_{false};
  std::atomic<int> finished_event_{0};
  bool has_on_terminate_ = false;       // fixed at Start
  std::function<void()> on_terminate_;  // main thread only once started
  std::exception_ptr fatal_;
  std::thread thread_;
};

}  // namespace tolvex::forms
