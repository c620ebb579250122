/*
 * Reads settings and a product code from the framework module and forwards two start-up calls to
 * it. The module is loaded on first use and bound separately for the store calls and the framework
 * calls, both bindings being kept in a shared State behind a mutex. A read goes from stReadString
 * or stReadSection through ReadThrough and Store to the export, and TakeModuleString copies and
 * releases the text that comes back. Without the module, reads give empty text and the forwarded
 * calls do nothing. Connection settings are masked in the trace, not in what callers receive.
 */
#include "host/settings_store.h"

#include "host/log.h"
#include "platform/ascii_text.h"
#include "platform/paths.h"
#include "platform/text_format.h"

#include <sys/utsname.h>

#include <cstdint>
#include <mutex>

namespace tolvex::host {

namespace {

using ReadFn = const char16_t* (*)(const char16_t* section, const char16_t* ident);
using FreeFn = int32_t (*)(const char16_t* text);
using ProductIdFn = const char16_t* (*)();
using VoidFn = void (*)();
using SetPortableFn = void (*)(int32_t value);
using IsPipeReadyFn = int32_t (*)();

// RegistryWorks: the settings-store calls.
struct StoreBinding {
  platform::ModuleHandle module = nullptr;
  ReadFn read_string = nullptr;
  ReadFn read_section = nullptr;
  FreeFn free_local_string = nullptr;
  ProductIdFn product_id = nullptr;
};

// FrameworkInterface: the framework calls, bound through a handle of its own.
struct FrameworkBinding {
  platform::ModuleHandle module = nullptr;
  IsPipeReadyFn is_pipe_ready = nullptr;
  VoidFn allow_direct_calls = nullptr;
  SetPortableFn set_portable = nullptr;
};

struct State {
  std::mutex lock;  // guards only the bindings, never a call into the module
  std::string module_name = kFrameworkModuleName;
  StoreBinding store;
  FrameworkBinding framework;
};

State& S() {
  static State state;
  return state;
}

// Returns a copy taken under the lock. The mutex is not recursive, so Store and Framework call
// this only after letting go of their own guard.
std::string ModuleName() {
  std::lock_guard guard(S().lock);
  return S().module_name;
}

// The settings-store calls of the framework module, bound when first needed; null while
// the module cannot be loaded.
const StoreBinding* Store() {
  State& s = S();
  {
    std::lock_guard guard(s.lock);
    if (s.store.module) return &s.store;
  }
  platform::ModuleHandle module = LoadProductModule(ModuleName());
  if (!module) return nullptr;
  // Checked again below because the lock was free during the load and another thread may have
  // bound the calls meanwhile. Callers test each pointer before use, as a module may lack an
  // export.
  std::lock_guard guard(s.lock);
  if (!s.store.module) {
    s.store.read_string = reinterpret_cast<ReadFn>(platform::ModuleSymbol(module, "stReadString"));
    s.store.read_section = reinterpret_cast<ReadFn>(platform::ModuleSymbol(module, "stReadSection"));
    s.store.free_local_string = reinterpret_cast<FreeFn>(platform::ModuleSymbol(module, "FreeLocalString"));
    s.store.product_id = reinterpret_cast<ProductIdFn>(platform::ModuleSymbol(module, "GetProductIDEx"));
    s.store.module = module;
  }
  return &s.store;
}

const FrameworkBinding* Framework() {
  State& s = S();
  {
    std::lock_guard guard(s.lock);
    if (s.framework.module) return &s.framework;
  }
  platform::ModuleHandle module = LoadProductModule(ModuleName());
  if (!module) return nullptr;
  IsPipeReadyFn is_pipe_ready = nullptr;
  {
    std::lock_guard guard(s.lock);
    if (!s.framework.module) {
      s.framework.is_pipe_ready = reinterpret_cast<IsPipeReadyFn>(platform::ModuleSymbol(module, "IsPipeReady"));
      s.framework.allow_direct_calls = reinterpret_cast<VoidFn>(platform::ModuleSymbol(module, "AllowDirectCalls"));
      s.framework.set_portable = reinterpret_cast<SetPortableFn>(platform::ModuleSymbol(module, "SetPortable"));
      s.framework.module = module;
      // Only the thread that did the binding gets the pointer here, so the question is put once
      // per binding, and after the lock is released.
      is_pipe_ready = s.framework.is_pipe_ready;
    }
  }
  // Asked once when the calls are bound; the answer is not used further.
  if (is_pipe_ready) is_pipe_ready();
  return &s.framework;
}

// One store read through the export, the module's string copied and released.
std::string ReadThrough(ReadFn StoreBinding::*fn, const std::string& section, const std::string& ident) {
  const StoreBinding* store = Store();
  if (!store || !(store->*fn)) return {};
  // Held from the read until the module's string has been copied and released.
  const DebugLoggingLock lock;
  const std::u16string section16 = platform::Utf16Units(section);
  const std::u16string ident16 = platform::Utf16Units(ident);
  return TakeModuleString((store->*fn)(section16.c_str(), ident16.c_str()));
}

// Section "Settings" holds the connection settings, which can carry a proxy password.
std::string TraceValue(const std::string& section, const std::string& value) {
  // The section name is compared without regard to ASCII case, so values from "SETTINGS" are
  // masked as well.
  return platform::AsciiLower(section) == "settings" ? MaskConnectionSetting(value) : value;
}

// The system's name as uname(2) gives it, in capitals ("LINUX").
std::string KernelTypeUpper() {
  struct utsname u {};
  return platform::AsciiUpper(::uname(&u) == 0 ? u.sysname : "unknown");
}

}  // namespace

// A name with a folder part is used as given; a bare name is tried beside the executable first.
// The last existence test returns null before any load is attempted, so a missing module leaves no
// load warning in the log.
platform::ModuleHandle LoadProductModule(const std::string& name) {
  std::string candidate = name;
  if (platform::FolderPart(name).empty()) {
    candidate = platform::ExecutableFolder() + name;
    if (!platform::FileExists(candidate)) candidate = name;
  }
  if (!platform::FileExists(candidate)) return nullptr;
  return LoadLibrarySecured(candidate);
}

std::string TakeModuleString(const char16_t* module_string) {
  if (!module_string) return {};
  // Copied before the release, since the pointer must not be read after FreeLocalString.
  const std::string copy = platform::Utf8FromUtf16(module_string);
  const StoreBinding* store = Store();
  if (store && store->free_local_string) store->free_local_string(module_string);
  return copy;
}

std::string stReadString(const std::string& section, const std::string& ident) {
  LogTrace("-> stReadString()");
  const std::string value = ReadThrough(&StoreBinding::read_string, section, ident);
  LogTraceFmt("<- stReadString('%s','%s') = '%s'", {section, ident, TraceValue(section, value)});
  return value;
}

std::string stReadSection(const std::string& section, const std::string& ident) {
  LogTraceFmt("-> stReadSection('%s','%s')", {section, ident});
  const std::string value = ReadThrough(&StoreBinding::read_section, section, ident);
  LogTraceFmt("<- stReadSection()= '%s'", {TraceValue(section, value)});
  return value;
}

std::string ReadSettings(const std::string& ident) {
  LogTrace("-> ReadSettings()");
  std::string value;
  {
    const DebugLoggingLock lock;
    value = stReadSection("Settings", ident);
    // A setting counts only when it is framed by bars: "|a|b|" is kept, "|a|b" becomes empty.
    if (!value.empty() && !(value.starts_with('|') && value.ends_with('|'))) value.clear();
  }
  LogTraceFmt("<- ReadSettings('%s')= '%s'", {ident, MaskConnectionSetting(value)});
  return value;
}

std::string GetProductID(bool flag, int number) {
  LogTraceFmt("-> GetProductID(%s, %d)", {flag, number});
  std::string value;
  {
    const DebugLoggingLock lock;
    const StoreBinding* store = Store();
    if (store && store->product_id) value = TakeModuleString(store->product_id());
  }
  // Reached when the module or its export is missing and when the export yields empty text. For an
  // executable named "app", flag true and number 3, the result on Linux is "APP-LINUX-1-3".
  if (value.empty()) {
    // The product's own derivation when the store knows no code: the executable's
    // name, the system and the two arguments.
    value = platform::AsciiUpper(platform::FileNamePart(platform::ExecutablePath())) + "-" + KernelTypeUpper() + "-" +
            (flag ? "1" : "0") + "-" + std::to_string(number);
  }
  LogTraceFmt("<- GetProductID()= '%s'", {value});
  return value;
}

void AllowDirectCalls() {
  const FrameworkBinding* framework = Framework();
  if (framework && framework->allow_direct_calls) framework->allow_direct_calls();
}

void SetPortable(bool value) {
  const FrameworkBinding* framework = Framework();
  if (framework && framework->set_portable) framework->set_portable(value ? 1 : 0);
}

void StartStoreForRun(const std::string& caller) {
  try {
    // An exception from either call is logged under the caller's name and goes no further, so the
    // caller carries on; if the first call throws, the second is skipped.
    AllowDirectCalls();
    SetPortable(true);
  } catch (...) {
    LogCurrentException(caller);
  }
}

// In "|a|b|c|d|e|pw|x|" the sixth bar is at index 10, so start is 11, the next bar is at 13 and
// the result is "|a|b|c|d|e|***|x|".
std::string MaskConnectionSetting(const std::string& value) {
  // The password is the sixth field: the text after the sixth "|", up to the next one
  // (or the end, so a setting cut short still shows no password).
  size_t start = 0;
  for (int bars = 0; bars < 6; ++bars) {
    start = value.find('|', start);
    // With fewer than six bars there is no password field, and the text comes back unchanged.
    if (start == std::string::npos) return value;
    ++start;
  }
  size_t end = value.find('|', start);
  if (end == std::string::npos) end = value.size();
  // An empty field stays empty, so the trace does not suggest a password where none is set.
  if (end == start) return value;
  return value.substr(0, start) + "***" + value.substr(end);
}

// Affects later bindings only: calls already bound keep their module until
// ResetSettingsStoreForTest clears them. An empty name restores the default.
void SetFrameworkModuleForTest(const std::string& name_or_path) {
  std::lock_guard guard(S().lock);
  S().module_name = name_or_path.empty() ? std::string(kFrameworkModuleName) : name_or_path;
}

// Forgets the pointers without unloading the module; the next call binds again, under the module
// name then set.
void ResetSettingsStoreForTest() {
  std::lock_guard guard(S().lock);
  S().store = {};
  S().framework = {};
}

}  // namespace tolvex::host
