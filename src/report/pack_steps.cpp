// The first steps after the dump (send_stage.h): the extra data and the archive. Linked
// into the dialog program and the tests, and built into both modules.
#include "host/log.h"
#include "platform/paths.h"
#include "report/extra_data.h"
#include "report/report_archive.h"
#include "report/send_stage.h"
#include "tolvex_handoff.h"

namespace tolvex::report {

namespace {

using host::LogTrace;

class LinkedPack final : public IPackStage {
 public:
  std::string PackReport(const TReportData& report, const TRunFiles& files) const override;
};

std::string LinkedPack::PackReport(const TReportData& report, const TRunFiles& files) const {
  LogTrace("Saving extra info");
  SaveExtraData(files.extra_path, report);

  LogTrace("Compressing report");
  // The archive is made and sent from the run's own folder, under the name FileName gives
  // it (the server sees that name), and a copy is put at FileName once the upload is
  // over: runs given the same FileName never send, or break, each other's archive, and a
  // FileName whose folder has gone or changed hands costs only the copy.
  // A name that would clash with a working file (or none) gives the usual archive name.
  const std::string archive_name = platform::FileNamePart(report.FileName);
  const bool usable_name = !archive_name.empty() && archive_name != platform::FileNamePart(files.dump_path) &&
                           archive_name != platform::FileNamePart(files.extra_path);
  const std::string run_archive =
      files.run_folder + (usable_name ? archive_name : std::string(TOLVEX_ARCHIVE_FILE_NAME));
  CompressReport(run_archive, files.dump_path, files.extra_path);
  return run_archive;
}

}  // namespace

const IPackStage& LinkedPackStage() {
  static const LinkedPack stage;
  return stage;
}

}  // namespace tolvex::report
