#include "host/settings_store.h"

#include "host/log.h"
#include "platform/paths.h"

#include <QFileInfo>
#include <QSysInfo>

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
  QString module_name = QString::fromLatin1(kFrameworkModuleName);
  StoreBinding store;
  FrameworkBinding framework;
};

State& S() {
  static State state;
  return state;
}

QString ModuleName() {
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
      is_pipe_ready = s.framework.is_pipe_ready;
    }
  }
  // Asked once when the calls are bound; the answer is not used further.
  if (is_pipe_ready) is_pipe_ready();
  return &s.framework;
}

const char16_t* Utf16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

// One store read through the export, the module's string copied and released.
QString ReadThrough(ReadFn StoreBinding::*fn, const QString& section, const QString& ident) {
  const StoreBinding* store = Store();
  if (!store || !(store->*fn)) return {};
  const DebugLoggingLock lock;
  return TakeModuleString((store->*fn)(Utf16(section), Utf16(ident)));
}

// Section "Settings" holds the connection settings, which can carry a proxy password.
QString TraceValue(const QString& section, const QString& value) {
  return section.compare(QLatin1String("Settings"), Qt::CaseInsensitive) == 0 ? MaskConnectionSetting(value) : value;
}

}  // namespace

platform::ModuleHandle LoadProductModule(const QString& name) {
  QString candidate = name;
  if (platform::FolderPart(name.toStdString()).empty()) {
    candidate = QString::fromStdString(platform::ExecutableFolder()) + name;
    if (!platform::FileExists(candidate.toStdString())) candidate = name;
  }
  if (!platform::FileExists(candidate.toStdString())) return nullptr;
  return LoadLibrarySecured(candidate.toStdString());
}

QString TakeModuleString(const char16_t* module_string) {
  if (!module_string) return {};
  const QString copy = QString::fromUtf16(module_string);
  const StoreBinding* store = Store();
  if (store && store->free_local_string) store->free_local_string(module_string);
  return copy;
}

QString stReadString(const QString& section, const QString& ident) {
  LogTrace("-> stReadString()");
  const QString value = ReadThrough(&StoreBinding::read_string, section, ident);
  LogTraceFmt("<- stReadString('%s','%s') = '%s'",
              {section.toStdString(), ident.toStdString(), TraceValue(section, value).toStdString()});
  return value;
}

QString stReadSection(const QString& section, const QString& ident) {
  LogTraceFmt("-> stReadSection('%s','%s')", {section.toStdString(), ident.toStdString()});
  const QString value = ReadThrough(&StoreBinding::read_section, section, ident);
  LogTraceFmt("<- stReadSection()= '%s'", {TraceValue(section, value).toStdString()});
  return value;
}

QString ReadSettings(const QString& ident) {
  LogTrace("-> ReadSettings()");
  QString value;
  {
    const DebugLoggingLock lock;
    value = stReadSection(QStringLiteral("Settings"), ident);
    if (!value.isEmpty() && !(value.startsWith(u'|') && value.endsWith(u'|'))) value.clear();
  }
  LogTraceFmt("<- ReadSettings('%s')= '%s'", {ident.toStdString(), MaskConnectionSetting(value).toStdString()});
  return value;
}

QString GetProductID(bool flag, int number) {
  LogTraceFmt("-> GetProductID(%s, %d)", {flag, number});
  QString value;
  {
    const DebugLoggingLock lock;
    const StoreBinding* store = Store();
    if (store && store->product_id) value = TakeModuleString(store->product_id());
  }
  if (value.isEmpty()) {
    // The product's own derivation when the store knows no code: the executable's
    // name, the system and the two arguments.
    value = QStringLiteral("%1-%2-%3-%4")
                .arg(QString::fromStdString(platform::FileNamePart(platform::ExecutablePath())).toUpper(),
                     QSysInfo::kernelType().toUpper(), QLatin1String(flag ? "1" : "0"), QString::number(number));
  }
  LogTraceFmt("<- GetProductID()= '%s'", {value.toStdString()});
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

void StartStoreForRun(const QString& caller) {
  try {
    AllowDirectCalls();
    SetPortable(true);
  } catch (...) {
    LogCurrentException(caller.toStdString());
  }
}

QString MaskConnectionSetting(const QString& value) {
  // The password is the sixth field: the text after the sixth "|", up to the next one
  // (or the end, so a setting cut short still shows no password).
  qsizetype start = -1;
  for (int bars = 0; bars < 6; ++bars) {
    start = value.indexOf(u'|', start + 1);
    if (start < 0) return value;
  }
  ++start;
  qsizetype end = value.indexOf(u'|', start);
  if (end < 0) end = value.size();
  if (end == start) return value;
  return value.left(start) + QLatin1String("***") + value.mid(end);
}

void SetFrameworkModuleForTest(const QString& name_or_path) {
  std::lock_guard guard(S().lock);
  S().module_name = name_or_path.isEmpty() ? QString::fromLatin1(kFrameworkModuleName) : name_or_path;
}

void ResetSettingsStoreForTest() {
  std::lock_guard guard(S().lock);
  S().store = {};
  S().framework = {};
}

}  // namespace tolvex::host
