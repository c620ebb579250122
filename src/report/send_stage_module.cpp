// The lean program's stages: the modules beside the program. "tolvex_send.so" holds every
// step after the dump; "tolvex_pack.so" only the extra data and the archive, which need
// libzip and not the upload's many libraries. A silent pass starts two processes of their
// own (send_process.h) once the crashed process has ended: one loads the archive's module
// and packs the report as soon as the dump is written, while the other is still loading
// the upload's, which then sends it. Where a process is missing or gave no answer, the
// next one takes the steps over, and at last this program loads "tolvex_send.so" itself
// on first use and keeps it to the end.
#include "host/log.h"
#include "platform/error.h"
#include "platform/module_loader.h"
#include "platform/paths.h"
#include "report/pipeline.h"
#include "report/send_process.h"
#include "report/send_stage.h"

#include <memory>
#include <optional>
#include <string>

namespace tolvex::report {

namespace {

constexpr char kSendModuleName[] = "tolvex_send.so";
constexpr char kSendModuleEntry[] = "TolvexSendStage";
constexpr char kPackModuleName[] = "tolvex_pack.so";
constexpr char kPackModuleEntry[] = "TolvexPackStage";

// The stage a module's entry gives. Raises when the module or its entry is missing.
template <typename TStage>
const TStage* LoadModuleStage(const char* name, const char* entry_name) {
  const std::string path = platform::ExecutableFolder() + name;
  const platform::ModuleLoadResult module = platform::LoadModule(path);
  if (!module.handle) throw Error("Cannot load " + path + ": " + module.detail, "EModuleError");
  using TEntry = const TStage* (*)();
  const auto entry = reinterpret_cast<TEntry>(platform::ModuleSymbol(module.handle, entry_name));
  const TStage* stage = entry ? entry() : nullptr;
  if (!stage) {
    platform::UnloadModule(module.handle);
    throw Error(path + " has no " + entry_name, "EModuleError");
  }
  return stage;
}

TLoadedStages LoadSendModule() { return {nullptr, LoadModuleStage<ISendStage>(kSendModuleName, kSendModuleEntry)}; }
TLoadedStages LoadPackModule() { return {LoadModuleStage<IPackStage>(kPackModuleName, kPackModuleEntry), nullptr}; }

const ISendStage& LoadedStage() {
  // Loaded once; a failed load is tried again by the next caller.
  static const ISendStage* stage = nullptr;
  if (!stage) stage = LoadSendModule().send;
  return *stage;
}

std::unique_ptr<SendProcess>& Packer() {
  static std::unique_ptr<SendProcess> process;
  return process;
}

std::unique_ptr<SendProcess>& Sender() {
  static std::unique_ptr<SendProcess> process;
  return process;
}

// A process gave no answer: it goes, and the next one takes its steps over. A module that
// did not load there is no news: the steps go on elsewhere, and where the upload's module
// is missing the loading here reports it.
void Drop(std::unique_ptr<SendProcess>& process) {
  if (!process->EndedUnloaded())
    host::LogTraceFmt("SendStage: the sending process %d ended without an answer; the steps go on without it",
                      {static_cast<int64_t>(process->Pid())});
  process.reset();
}

class ProcessOrLoadedStage final : public ISendStage {
 public:
  int32_t RunSendSteps(TReportData& report, ISendReportWorker* worker, const TRunFiles& files) const override {
    if (worker) return LoadedStage().RunSendSteps(report, worker, files);
    if (Packer()) {
      if (const std::optional<TPacked> packed = Packer()->PackReport(report, files))
        return packed->raised ? kReportErrorRaised : SendPackedReport(report, nullptr, packed->run_archive);
      Drop(Packer());
    }
    if (Sender()) {
      if (const std::optional<int32_t> result = Sender()->RunSendSteps(report, files)) return *result;
      Drop(Sender());
    }
    return LoadedStage().RunSendSteps(report, nullptr, files);
  }

  int32_t SendPackedReport(TReportData& report, ISendReportWorker* worker,
                           const std::string& run_archive) const override {
    if (Sender() && !worker) {
      if (const std::optional<int32_t> result = Sender()->SendPackedReport(report, run_archive)) return *result;
      Drop(Sender());
    }
    return LoadedStage().SendPackedReport(report, worker, run_archive);
  }

  void SendPendingReports() const override {
    if (Sender()) {
      if (Sender()->SendPendingReports()) return;
      Drop(Sender());
    }
    LoadedStage().SendPendingReports();
  }
};

}  // namespace

void StartSendStage() {
  // The upload's module takes longest to load: its process starts first.
  if (!Sender()) Sender() = SendProcess::Start(&LoadSendModule);
  if (!Packer()) Packer() = SendProcess::Start(&LoadPackModule);
}

const ISendStage& SendStage() {
  if (!Packer() && !Sender()) return LoadedStage();
  static const ProcessOrLoadedStage stage;
  return stage;
}

}  // namespace tolvex::report
