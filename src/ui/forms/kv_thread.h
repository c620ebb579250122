// The base of the program's own worker threads, on QThread. Each thread registers
// itself under its class name in a process-wide registry, is named for debuggers and
// writes "TKT+<class>:<tid>" when it starts and "TKT-<class>:<tid>" when its object is
// destroyed.
//
// The object is made suspended and runs Execute only after Start. Results travel to
// other threads as queued signals (QThread's own `finished` among them); the thread
// never waits for the GUI thread, so waiting for its end can never dead-lock.
#pragma once

#include <QString>
#include <QThread>

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <exception>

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

class TKvThread : public QThread {
  Q_OBJECT

 public:
  // `class_name` is the name registered and traced (the most derived thread class).
  explicit TKvThread(QString class_name);
  // Unregisters, asks the thread to end and waits for it, then writes
  // "TKT-<class>:<tid>" when the thread ran.
  ~TKvThread() override;
  TKvThread(const TKvThread&) = delete;
  TKvThread& operator=(const TKvThread&) = delete;

  // Runs Execute on the thread; later calls do nothing.
  void Start();
  // Asks the thread to end; Execute may look at TerminateRequested.
  virtual void Terminate();
  bool TerminateRequested() const { return isInterruptionRequested(); }

  // The thread's system identifier: 0 until the thread has started.
  uint32_t ThreadID() const { return tid_.load(); }
  const QString& ClassName() const { return class_name_; }
  // An exception that escaped Execute (it is logged as well); null when none did.
  std::exception_ptr FatalException() const;

 protected:
  // The thread's work.
  virtual void Execute() = 0;
  // Asks the thread to end and waits for it. A most derived destructor calls it first
  // whenever Execute uses that class's members, so the thread never sees a
  // half-destroyed object. Calling it again does nothing.
  void WaitForEnd();

 private:
  void run() final;

  const QString class_name_;
  std::atomic<uint32_t> tid_{0};
  bool started_ = false;
  std::exception_ptr fatal_;  // written by the thread before it finishes
};

}  // namespace tolvex::forms
