// Run-time loading of shared objects (the product's modules) with dlopen.
#pragma once

#include <string>

namespace tolvex::platform {

using ModuleHandle = void*;

struct ModuleLoadResult {
  ModuleHandle handle = nullptr;
  int error = 0;       // errno-style code when handle is null (ENOENT, ENOEXEC, ...)
  std::string detail;  // the loader's own text (dlerror) when handle is null
};

// Loads the object at a path, or a bare name through the default search order.
ModuleLoadResult LoadModule(const std::string& name_or_path);
// Loads a bare name only from the system's library folders; a path is loaded as given.
// This is the restricted search: neither LD_LIBRARY_PATH nor the current folder is used.
ModuleLoadResult LoadModuleFromSystemFolders(const std::string& name_or_path);
void* ModuleSymbol(ModuleHandle module, const char* name);
void UnloadModule(ModuleHandle module);

}  // namespace tolvex::platform
