// LoadLibrarySecured: modules named by a bare name are looked for only in the system's
// library folders, never through LD_LIBRARY_PATH or the current folder.
#include "host/log.h"

#include <atomic>

namespace tolvex::host {

namespace {

// One restricted search: the system's library folders only. (A second attempt with other
// search flags has no counterpart here: an ELF object finds its dependencies through its
// own run path.)
platform::ModuleLoadResult RestrictedLoad(const QString& name) {
  return platform::LoadModuleFromSystemFolders(name.toStdString());
}

platform::ModuleLoadResult PlainLoad(const QString& name) { return platform::LoadModule(name.toStdString()); }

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
    const platform::ModuleLoadResult r = Hooks().restricted(name);
    handle = r.handle;
    if (!handle) {
      if (!r.detail.empty()) LogTrace(QString::fromStdString(r.detail));
      LogLastError(QStringLiteral("LoadLibraryEx warning:"), r.error);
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
