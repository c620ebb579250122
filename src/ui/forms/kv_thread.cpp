#include "ui/forms/kv_thread.h"

#include "host/log.h"
#include "ui/forms/event_handle.h"
#include "ui/forms/main_thread_call.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

namespace tolvex::forms {
namespace {

// The registry: a growable array under one process-wide lock.
std::mutex& RegistryLock() {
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
  if (rc != 0) host::LogLastError(QStringLiteral("NameThreadForDebugger(%1)").arg(name), rc);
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

TKvThread::TKvThread(QString class_name) : class_name_(std::move(class_name)) {
  finished_event_ = CreateManualResetEvent();
  thread_ = std::thread([this] { ThreadMain(); });
  native_handle_ = thread_.native_handle();
  {
    std::unique_lock<std::mutex> guard(lock_);
    gate_changed_.wait(guard, [this] { return tid_known_; });
  }
  RegisterThreadName(tid_, class_name_, native_handle_);
  host::LogTraceFmt(QStringLiteral("TKT+%s:%d"), {class_name_, static_cast<long long>(tid_)});
}

TKvThread::~TKvThread() {
  UnregisterThreadName(tid_);
  WaitForEnd();
  CloseAndZeroHandle(finished_event_);
  host::LogTraceFmt(QStringLiteral("TKT-%s:%d"), {class_name_, static_cast<long long>(tid_)});
}

void TKvThread::Start() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (gate_ != Gate::kWaiting) return;
    has_on_terminate_ = static_cast<bool>(on_terminate_);
    gate_ = Gate::kRun;
  }
  gate_changed_.notify_all();
}

void TKvThread::Terminate() { terminate_requested_ = true; }

std::exception_ptr TKvThread::FatalException() const {
  // Written by the thread before Finished turns true.
  return finished_.load() ? fatal_ : nullptr;
}

void TKvThread::SetOnTerminate(std::function<void()> handler) {
  std::lock_guard<std::mutex> guard(lock_);
  if (gate_ == Gate::kWaiting) on_terminate_ = std::move(handler);
}

void TKvThread::ClearOnTerminate() {
  std::lock_guard<std::mutex> guard(lock_);
  on_terminate_ = nullptr;
}

void TKvThread::SynchronizeEx(const std::function<void()>& method) { SynchronizeCall(method); }

void TKvThread::ThreadMain() {
  Gate gate;
  {
    std::unique_lock<std::mutex> guard(lock_);
    tid_ = CurrentThreadID();
    tid_known_ = true;
    gate_changed_.notify_all();
    gate_changed_.wait(guard, [this] { return gate_ != Gate::kWaiting; });
    gate = gate_;
  }
  if (gate == Gate::kRun) {
    try {
      Execute();
    } catch (...) {
      fatal_ = std::current_exception();
      host::LogCurrentException(class_name_ + QStringLiteral(".Execute"));
    }
    if (has_on_terminate_) {
      try {
        SynchronizeCall([this] {
          std::function<void()> handler;
          {
            std::lock_guard<std::mutex> guard(lock_);
            handler = on_terminate_;
          }
          if (handler) handler();
        });
      } catch (...) {
        host::LogCurrentException(class_name_ + QStringLiteral(".OnTerminate"));
      }
    }
  }
  finished_ = true;
  SetEventHandle(finished_event_.load());
}

void TKvThread::WaitForEnd() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (gate_ == Gate::kWaiting) gate_ = Gate::kSkip;
  }
  gate_changed_.notify_all();
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();  // destroyed by its own thread: nothing to wait for
    return;
  }
  if (!WaitServingHandOffs(finished_event_.load(), kInfinite)) {
    // No event to wait on: serve hand-offs until the flag turns.
    while (!finished_.load()) {
      CheckSynchronize();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  thread_.join();
}

}  // namespace tolvex::forms
