// LoadLibrarySecured: modules named by a bare name are looked for only in the system's
// library folders, never through LD_LIBRARY_PATH or the current folder.
#include "host/log.h"

#include <atomic>

namespace tolvex::host {

namespace {

platform::ModuleLoadResult RestrictedLoad(const QString& name, unsigned /*flags*/) {
  // Both flag sets (system folders with or without the module's own folder for its
  // dependencies) are the same restricted search here: ELF objects find their
  // dependencies through their own run path.
  return platform::LoadModuleFromSystemFolders(name);
}

platform::ModuleLoadResult PlainLoad(const QString& name) { return platform::LoadModule(name); }

SecuredLoaderHooks& Hooks() {
  static SecuredLoaderHooks hooks{&RestrictedLoad, &PlainLoad};
  return hooks;
}

std::atomic<bool>& SearchMode() {
  static std::atomic<bool> mode{true};
  return mode;
}

platform::ModuleHandle UsualLoad(const QString& name) {
  LogTrace(QStringLiteral("-> UsualLoad(); Warning:"));
  const platform::ModuleLoadResult r = Hooks().usual(name);
  if (!r.handle) LogLastError(QStringLiteral("LoadLibrary failed"), r.error);
  LogTrace(QStringLiteral("<- UsualLoad()"));
  return r.handle;
}

}  // namespace

platform::ModuleHandle LoadLibrarySecured(const QString& name) {
  LogTrace(QStringLiteral("-> LoadLibrarySecured()"));
  platform::ModuleHandle handle = nullptr;
  if (SearchMode()) {
    platform::ModuleLoadResult r = Hooks().restricted(name, 0x900);
    if (!r.handle) r = Hooks().restricted(name, 0x800);
    handle = r.handle;
    if (!handle) {
      if (!r.detail.isEmpty()) LogTrace(r.detail);
      LogLastError(QStringLiteral("LoadLibraryEx warning:"), r.error);
      if (r.error == kSearchFlagsRejected) {
        SearchMode() = false;
        handle = UsualLoad(name);
      }
    }
  } else {
    handle = UsualLoad(name);
  }
  LogTraceFmt(QStringLiteral("<- LoadLibrarySecured('%s')=%d"),
              {name, static_cast<qint64>(reinterpret_cast<intptr_t>(handle))});
  return handle;
}

void SetSecuredLoaderHooksForTest(const SecuredLoaderHooks& hooks) {
  Hooks() = hooks;
  if (!Hooks().restricted) Hooks().restricted = &RestrictedLoad;
  if (!Hooks().usual) Hooks().usual = &PlainLoad;
}

bool SecuredSearchModeForTest() { return SearchMode(); }
void ResetSecuredSearchModeForTest() { SearchMode() = true; }

}  // namespace tolvex::host
