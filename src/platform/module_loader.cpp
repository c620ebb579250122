#include "platform/module_loader.h"

#include "platform/paths.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>

namespace tolvex::platform {

namespace {

ModuleLoadResult Open(const QByteArray& path) {
  ModuleLoadResult result;
  ::dlerror();
  result.handle = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!result.handle) {
    const char* text = ::dlerror();
    result.detail = QString::fromLocal8Bit(text ? text : "");
    struct stat st {};
    const bool has_folder = path.contains('/');
    result.error = (has_folder && ::stat(path.constData(), &st) != 0)                       ? ENOENT
                   : (!has_folder && result.detail.contains(QLatin1String("No such file"))) ? ENOENT
                                                                                            : ENOEXEC;
  }
  return result;
}

}  // namespace

ModuleLoadResult LoadModule(const QString& name_or_path) { return Open(NativePath(name_or_path)); }

ModuleLoadResult LoadModuleFromSystemFolders(const QString& name_or_path) {
  if (name_or_path.contains(kPathDelimiter)) return LoadModule(name_or_path);
  static const char* const kFolders[] = {
      "/lib/x86_64-linux-gnu/", "/usr/lib/x86_64-linux-gnu/", "/lib64/", "/usr/lib64/", "/lib/", "/usr/lib/"};
  for (const char* folder : kFolders) {
    const QByteArray candidate = QByteArray(folder) + NativePath(name_or_path);
    struct stat st {};
    if (::stat(candidate.constData(), &st) == 0) return Open(candidate);
  }
  ModuleLoadResult missing;
  missing.error = ENOENT;
  missing.detail = name_or_path + QStringLiteral(": not found in the system library folders");
  return missing;
}

void* ModuleSymbol(ModuleHandle module, const char* name) { return module ? ::dlsym(module, name) : nullptr; }

void UnloadModule(ModuleHandle module) {
  if (module) ::dlclose(module);
}

}  // namespace tolvex::platform
