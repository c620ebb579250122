// The silent program's stage: the module "tolvex_send.so" beside the program, loaded on
// first use (after the dump step has ended the crashed process) and kept to the end.
#include "platform/error.h"
#include "platform/module_loader.h"
#include "platform/paths.h"
#include "report/send_stage.h"

namespace tolvex::report {

namespace {

constexpr char kSendModuleName[] = "tolvex_send.so";
constexpr char kSendModuleEntry[] = "TolvexSendStage";

using TEntry = const ISendStage* (*)();

const ISendStage* LoadStage() {
  const std::string path = platform::ExecutableFolder() + kSendModuleName;
  const platform::ModuleLoadResult module = platform::LoadModule(path);
  if (!module.handle) throw Error("Cannot load " + path + ": " + module.detail, "EModuleError");
  const auto entry = reinterpret_cast<TEntry>(platform::ModuleSymbol(module.handle, kSendModuleEntry));
  const ISendStage* stage = entry ? entry() : nullptr;
  if (!stage) {
    platform::UnloadModule(module.handle);
    throw Error(path + " has no " + kSendModuleEntry, "EModuleError");
  }
  return stage;
}

}  // namespace

const ISendStage& SendStage() {
  // Loaded once; a failed load is tried again by the next caller.
  static const ISendStage* stage = nullptr;
  if (!stage) stage = LoadStage();
  return *stage;
}

}  // namespace tolvex::report
