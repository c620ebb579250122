// LoadLibrarySecured: modules named by a bare name are looked for only in the system's
// library folders, never through LD_LIBRARY_PATH or the current folder.
#include "host/log.h"

#include <atomic>
#include <string>

namespace tolvex::host {

namespace {

// One restricted search: the system's library folders only. (A second attempt with other
// search flags has no counterpart here: an ELF object finds its dependencies through its
// own run path.)
platform::ModuleLoadResult RestrictedLoad(const std::string& name) {
  return platform::LoadModuleFromSystemFolders(name);
}

platform::ModuleLoadResult PlainLoad(const std::string& name) { return platform::LoadModule(name); }

SecuredLoaderHooks& Hooks() {
  static SecuredLoaderHooks hooks{&RestrictedLoad, &PlainLoad};
  return hooks;
}

std::atomic<bool>& SearchMode() {
  static std::atomic<bool> mode{true};
  return mode;
}

platform::ModuleHandle UsualLoad(const std::string& name) {
  LogTrace("-> UsualLoad(); Warning:");
  const platform::ModuleLoadResult r = Hooks().usual(name);
  if (!r.handle) LogLastError("LoadLibrary failed", r.error);
  LogTrace("<- UsualLoad()");
  return r.handle;
}

}  // namespace

platform::ModuleHandle LoadLibrarySecured(const std::string& name) {
  LogTrace("-> LoadLibrarySecured()");
  platform::ModuleHandle handle = nullptr;
  if (SearchMode()) {
    const platform::ModuleLoadResult r = Hooks().restricted(name);
    handle = r.handle;
    if (!handle) {
      if (!r.detail.empty()) LogTrace(r.detail);
      LogLastError("LoadLibraryEx warning:", r.error);
      // The fall-back stays for a restricted search that is refused as such; the search
      // of the system folders never answers so today.
      if (r.error == kSearchFlagsRejected) {
        SearchMode() = false;
        handle = UsualLoad(name);
      }
    }
  } else {
    handle = UsualLoad(name);
  }
  LogTraceFmt("<- LoadLibrarySecured('%s')=%d", {name, static_cast<int64_t>(reinterpret_cast<intptr_t>(handle))});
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
