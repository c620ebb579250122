/*
 * Writes debug trace lines through a module loaded at run time. The public writers all end in
 * WriteEntry, which binds the module on the first write while logging is on, applies the channel
 * filter and passes the text on as UTF-16. The switch, the filter and the function pointers sit in
 * one shared State; writers hold its binding lock shared and Unload holds it exclusively, so the
 * module is not unloaded under a running write. InitializeLogging sets the switch from the
 * registry file before it writes the header block.
 */
#include "host/log.h"

#include "platform/errno_text.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/registry_file.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <typeinfo>

#include <cxxabi.h>

namespace tolvex::host {

namespace {

using DebugToFileFn = intptr_t (*)(const char16_t* text, int64_t channel);
using LockFn = intptr_t (*)(void*);

// The three exports of the logging module this program calls; its other exports are
// never bound.
struct Binding {
  platform::ModuleHandle module = nullptr;
  DebugToFileFn debug_to_file = nullptr;
  LockFn lock_debug_logging = nullptr;
  LockFn unlock_debug_logging = nullptr;
};

struct State {
  std::mutex load_section;         // serialises loading the module
  std::shared_mutex binding_lock;  // writers shared, unloading exclusive
  Binding binding;
  std::atomic<bool> enabled{false};
  std::atomic<int64_t> filter{0};
};

State& S() {
  static State* state = new State;  // lives until the very end: other parts of the program log from destructors
  return *state;
}

bool IsBound(const Binding& b) { return b.module && b.debug_to_file; }

// Clears the switch first, so that writers arriving now do not bind the module again, then waits
// for the exclusive lock until writes already inside the module have returned. The binding is
// emptied because its function pointers dangle once the module is unloaded.
void Unload() {
  State& s = S();
  s.enabled = false;
  std::unique_lock lock(s.binding_lock);
  if (s.binding.module) platform::UnloadModule(s.binding.module);
  s.binding = Binding{};
}

void Bind() {
  State& s = S();
  {
    std::lock_guard guard(s.load_section);
    if (!s.binding.module) {
      const std::string path = platform::ExecutableFolder() + "logging.so";
      s.binding.module = platform::LoadModule(path).handle;
      if (s.binding.module) {
        auto sym = [&](const char* name) { return platform::ModuleSymbol(s.binding.module, name); };
        s.binding.debug_to_file = reinterpret_cast<DebugToFileFn>(sym("DebugToFile"));
        s.binding.lock_debug_logging = reinterpret_cast<LockFn>(sym("LockDebugLogging"));
        s.binding.unlock_debug_logging = reinterpret_cast<LockFn>(sym("UnlockDebugLogging"));
      }
    }
  }
  // A module that is missing or lacks DebugToFile turns logging off altogether, so later writes do
  // not retry the load on every line.
  if (!s.binding.debug_to_file) Unload();
}

void WriteEntry(std::string_view text, int64_t channel) {
  State& s = S();
  // Bind runs before the shared lock is taken because it may call Unload, which needs the same
  // lock exclusively and would deadlock. The binding is tested again under the lock, as another
  // thread may have unloaded it in between.
  if (s.enabled && !IsBound(s.binding)) Bind();
  std::shared_lock lock(s.binding_lock);
  if (!IsBound(s.binding)) return;
  const int64_t filter = s.filter;
  if (filter != 0 && filter != channel) return;
  // The module takes NUL-terminated UTF-16.
  s.binding.debug_to_file(platform::Utf16Units(text).c_str(), channel);
}

// The demangler returns a malloc buffer that the caller must free; when it fails, the raw type
// name is used.
std::string Demangle(const char* name) {
  int status = 0;
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string text = status == 0 && out ? out : name;
  std::free(out);
  return text;
}

}  // namespace

void LogTrace(std::string_view text) { WriteEntry(text, 0); }

void LogTraceOnChannelForTest(std::string_view text, int64_t channel) { WriteEntry(text, channel); }

void LogTraceFmt(std::string_view format, std::initializer_list<FormatArg> args) {
  if (!IsLoggingEnabled()) return;
  LogTrace(platform::FormatText(format, args));
}

void LogException(const std::exception* error, std::string_view place) {
  std::string block;
  if (error) {
    std::string stack, class_name;
    if (const auto* own = dynamic_cast<const Error*>(error)) {
      try {
        stack = own->CallStack();
      } catch (...) {
        stack.clear();
      }
      class_name = own->ClassName();
    } else {
      class_name = Demangle(typeid(*error).name());
    }
    std::string_view message = error->what();
    // A byte order mark that opens the message was never part of its text.
    if (message.starts_with("\xEF\xBB\xBF")) message.remove_prefix(3);
    block = "Exception: \r\n    ClassName = " + class_name + "\r\n    Message   = " + std::string(message) +
            "\r\n    CallStack:\r\n" + stack;
  }
  if (!place.empty()) block = std::string(place) + "\r\n" + block;
  if (!block.empty()) LogTrace(block);
}

void LogCurrentException(std::string_view place) {
  try {
    // Rethrows the exception being handled to learn its type. With none in flight a bare throw
    // ends the program through std::terminate, so this may run only inside a catch block.
    throw;
  } catch (const std::exception& error) {
    LogException(&error, place);
  } catch (...) {
    LogException(nullptr, place);
  }
}

std::string EnglishErrorText(int code) {
  std::string text = platform::ErrnoText(code);
  while (!text.empty() && (static_cast<unsigned char>(text.back()) < 33 || text.back() == '.')) text.pop_back();
  return text;
}

int LogLastError(std::string_view text, std::optional<int> code) {
  // Taken before the trace is written, since logging itself may change errno.
  const int value = code.value_or(errno);
  LogTraceFmt("%s; LastError = %d(%s)", {text, value, EnglishErrorText(value)});
  return value;
}

void LockDebugLogging() {
  State& s = S();
  if (!s.enabled) return;
  std::shared_lock lock(s.binding_lock);
  if (s.binding.lock_debug_logging) s.binding.lock_debug_logging(nullptr);
}

void UnlockDebugLogging() {
  State& s = S();
  if (!s.enabled) return;
  std::shared_lock lock(s.binding_lock);
  if (s.binding.unlock_debug_logging) s.binding.unlock_debug_logging(nullptr);
}

void SetLoggingEnabled(bool enable, bool announce) {
  State& s = S();
  if (enable) {
    // Enabling twice must not write the start line and the header again.
    if (s.enabled) return;
    s.enabled = true;
    if (announce) {
      LogTrace("------------------- Logging started by user -------------------");
      LogApplicationCommonInfo();
    }
    return;
  }
  // Has to come before Unload, after which no line reaches the log.
  if (announce && s.enabled) LogTrace("------------------- Logging stopped by user -------------------");
  Unload();
}

bool IsLoggingEnabled() { return S().enabled; }
void SetChannelFilter(int64_t filter) { S().filter = filter; }
int64_t ChannelFilter() { return S().filter; }

void UnloadLoggingModule() {
  // Unload turns the switch off as well; putting it back lets the next write load the module
  // afresh.
  const bool was_enabled = S().enabled;
  Unload();
  S().enabled = was_enabled;
}

void ApplyLoggingSwitchFromRegistry() {
  const std::string key = "SOFTWARE\\Norva Software GmbH";
  const auto hive = platform::RegistryFile::LoadHive(platform::RegHiveId::LocalMachine);
  auto is_set = [&](const char* name) {
    const auto value = hive.Value(key, name);
    return value && value->type == platform::RegValue::Type::Dword && value->dword == 1;
  };
  const bool generate = is_set("GenerateDebugOutput");
  if (!is_set("ServiceTestMode")) {
    SetLoggingEnabled(generate, false);
  } else if (generate) {
    // Filter 1 drops entries on channel 0, where LogTrace writes, so in this mode the program's
    // own lines stay out of the log.
    SetChannelFilter(1);
    SetLoggingEnabled(true, false);
  } else {
    SetLoggingEnabled(false, false);
  }
}

void InitializeLogging() {
  ApplyLoggingSwitchFromRegistry();
  LogApplicationCommonInfo(true);
  LogTrace("OsUnit.Initialization finished");
}

}  // namespace tolvex::host
