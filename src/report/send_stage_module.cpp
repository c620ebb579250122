// The silent program's stage: the module "tolvex_send.so" beside the program. A crash
// report loads it in a process of its own from its start (send_process.h); where that
// process is missing or gave no answer, and for every other run, it is loaded here on
// first use (after the dump step has ended the crashed process) and kept to the end.
#include "host/log.h"
#include "platform/error.h"
#include "platform/module_loader.h"
#include "platform/paths.h"
#include "report/send_process.h"
#include "report/send_stage.h"

#include <memory>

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

const ISendStage& LoadedStage() {
  // Loaded once; a failed load is tried again by the next caller.
  static const ISendStage* stage = nullptr;
  if (!stage) stage = LoadStage();
  return *stage;
}

std::unique_ptr<SendProcess>& Process() {
  static std::unique_ptr<SendProcess> process;
  return process;
}

// The process gave no answer: it goes, and this process runs the steps from now on. A
// module that did not load there is reported by the loading here.
void DropProcess() {
  std::unique_ptr<SendProcess>& process = Process();
  if (!process->EndedUnloaded())
    host::LogTraceFmt("SendStage: the sending process %d ended without an answer; the steps run here",
                      {static_cast<int64_t>(process->Pid())});
  process.reset();
}

class ProcessOrLoadedStage final : public ISendStage {
 public:
  int32_t RunSendSteps(TReportData& report, ISendReportWorker* worker, const TRunFiles& files) const override {
    if (Process() && !worker) {
      if (const std::optional<int32_t> result = Process()->RunSendSteps(report, files)) return *result;
      DropProcess();
    }
    return LoadedStage().RunSendSteps(report, worker, files);
  }
  void SendPendingReports() const override {
    if (Process()) {
      if (Process()->SendPendingReports()) return;
      DropProcess();
    }
    LoadedStage().SendPendingReports();
  }
};

}  // namespace

void StartSendStage() {
  if (!Process()) Process() = SendProcess::Start(&LoadStage);
}

const ISendStage& SendStage() {
  if (!Process()) return LoadedStage();
  static const ProcessOrLoadedStage stage;
  return stage;
}

}  // namespace tolvex::report
