/*
 * Loads shared objects at run time and reports a failure as an errno-style code with the loader's
 * text. Both load functions end in Open; the restricted one first turns a bare name into a full
 * path, so dlopen does not search for that name itself.
 */
#include "platform/module_loader.h"

#include "platform/paths.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>

namespace tolvex::platform {

namespace {

ModuleLoadResult Open(const std::string& path) {
  ModuleLoadResult result;
  ::dlerror();
  // RTLD_NOW makes an unresolved function fail here, not at its first call later; RTLD_LOCAL keeps
  // the module's symbols from resolving references in objects loaded afterwards.
  result.handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!result.handle) {
    const char* text = ::dlerror();
    result.detail = text ? text : "";
    struct stat st {};
    const bool has_folder = path.find('/') != std::string::npos;
    // dlopen gives no error number, so one is derived. A path that exists but lacks a dependency
    // gives ENOEXEC, even if the text says "No such file"; that text counts only for a bare name,
    // which has no single place to look at.
    result.error = (has_folder && ::stat(path.c_str(), &st) != 0)                             ? ENOENT
                   : (!has_folder && result.detail.find("No such file") != std::string::npos) ? ENOENT
                                                                                              : ENOEXEC;
  }
  return result;
}

}  // namespace

ModuleLoadResult LoadModule(const std::string& name_or_path) { return Open(name_or_path); }

ModuleLoadResult LoadModuleFromSystemFolders(const std::string& name_or_path) {
  if (name_or_path.find(kPathDelimiter) != std::string::npos) return LoadModule(name_or_path);
  static const char* const kFolders[] = {
      "/lib/x86_64-linux-gnu/", "/usr/lib/x86_64-linux-gnu/", "/lib64/", "/usr/lib64/", "/lib/", "/usr/lib/"};
  for (const char* folder : kFolders) {
    const std::string candidate = folder + name_or_path;
    struct stat st {};
    // The first folder holding the name decides: if that object fails to load, later folders are
    // not tried.
    if (::stat(candidate.c_str(), &st) == 0) return Open(candidate);
  }
  ModuleLoadResult missing;
  missing.error = ENOENT;
  missing.detail = name_or_path + ": not found in the system library folders";
  return missing;
}

void* ModuleSymbol(ModuleHandle module, const char* name) { return module ? ::dlsym(module, name) : nullptr; }

void UnloadModule(ModuleHandle module) {
  if (module) ::dlclose(module);
}

}  // namespace tolvex::platform
