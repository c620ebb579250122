/*
 * Runs a worker's Execute on its own QThread and keeps a process-wide table of thread ids and
 * names. Start leads to run, which stores the id, registers the name and then calls Execute; an
 * exception stops there, is logged and stays in fatal_. The destructor interrupts the thread and
 * waits before it removes the table entry, so a thread is still listed while it winds down.
 */
#include "ui/forms/kv_thread.h"

#include "host/log.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

namespace tolvex::forms {
namespace {

// The registry: a growable array under one process-wide lock.
std::mutex& RegistryLock() {
  // Allocated once and never freed, so a thread that ends while static objects are being destroyed
  // still finds a live lock.
  static std::mutex* lock = new std::mutex;
  return *lock;
}
std::vector<TThreadName>& Registry() {
  static auto* registry = new std::vector<TThreadName>;
  return *registry;
}

// The system keeps 15 bytes of a thread's name (16 with the terminator).
constexpr int kDebuggerNameBytes = 15;

}  // namespace

uint32_t CurrentThreadID() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

QByteArray DebuggerThreadName(const QString& name) {
  QByteArray bytes = name.toLocal8Bit();
  if (bytes.size() <= kDebuggerNameBytes) return bytes;
  // With 14 ASCII bytes and then a two-byte character, byte 15 is a continuation byte; the cut
  // steps back to 14 and the whole character is dropped.
  qsizetype cut = kDebuggerNameBytes;
  // Never end inside a UTF-8 sequence: step back over continuation bytes and the lead byte.
  if ((static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) {
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
  }
  return bytes.left(cut);
}

void NameThreadForDebugger(pthread_t handle, const QString& name) {
  const QByteArray bytes = DebuggerThreadName(name);
  const int rc = ::pthread_setname_np(handle, bytes.constData());
  if (rc != 0) host::LogLastError(QStringLiteral("NameThreadForDebugger(%1)").arg(name).toStdString(), rc);
}

void RegisterThreadName(uint32_t tid, const QString& name, pthread_t handle) {
  {
    std::lock_guard<std::mutex> guard(RegistryLock());
    bool found = false;
    for (TThreadName& entry : Registry()) {
      if (entry.TID == tid) {
        entry.Name = name;
        found = true;
        break;
      }
    }
    if (!found) Registry().push_back(TThreadName{tid, name});
  }
  // Done after the lock is released, so other threads do not wait while a refused name is logged.
  NameThreadForDebugger(handle, name);
}

void UnregisterThreadName(uint32_t tid) {
  std::lock_guard<std::mutex> guard(RegistryLock());
  auto& registry = Registry();
  for (auto it = registry.begin(); it != registry.end(); ++it) {
    if (it->TID == tid) {
      registry.erase(it);
      return;
    }
  }
}

QString RegisteredThreadName(uint32_t tid) {
  std::lock_guard<std::mutex> guard(RegistryLock());
  for (const TThreadName& entry : Registry())
    if (entry.TID == tid) return entry.Name;
  return {};
}

int RegisteredThreadEntries(uint32_t tid) {
  std::lock_guard<std::mutex> guard(RegistryLock());
  int n = 0;
  for (const TThreadName& entry : Registry()) n += entry.TID == tid ? 1 : 0;
  return n;
}

TKvThread::TKvThread(QString class_name) : class_name_(std::move(class_name)) { setObjectName(class_name_); }

TKvThread::~TKvThread() {
  WaitForEnd();
  if (const uint32_t tid = tid_.load()) {
    UnregisterThreadName(tid);
    host::LogTraceFmt("TKT-%s:%d", {class_name_.toStdString(), static_cast<long long>(tid)});
  }
}

void TKvThread::Start() {
  // started_ is never cleared: the object runs once, and Start after the end does not run it
  // again.
  if (started_) return;
  started_ = true;
  start();
}

void TKvThread::Terminate() { requestInterruption(); }

// fatal_ has no lock of its own, so it is handed out only after the thread has finished writing
// it.
std::exception_ptr TKvThread::FatalException() const { return isFinished() ? fatal_ : nullptr; }

void TKvThread::run() {
  const uint32_t tid = CurrentThreadID();
  tid_ = tid;
  RegisterThreadName(tid, class_name_, pthread_self());
  host::LogTraceFmt("TKT+%s:%d", {class_name_.toStdString(), static_cast<long long>(tid)});
  try {
    // An exception that left run would end the process.
    Execute();
  } catch (...) {
    fatal_ = std::current_exception();
    host::LogCurrentException((class_name_ + QStringLiteral(".Execute")).toStdString());
  }
}

void TKvThread::WaitForEnd() {
  if (currentThread() == this) return;  // destroyed by its own thread: nothing to wait for
  requestInterruption();
  // Returns at once when the thread was never started.
  wait();
}

}  // namespace tolvex::forms
