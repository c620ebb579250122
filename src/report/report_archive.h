// The report archive: the dump and the extra-data document in one ZIP file, every entry
// deflated and encrypted with the report-archive password.
#pragma once

#include <string>

namespace tolvex::report {

// Writes a fresh archive at `archive` (any old file there is removed first; missing
// folders are created) holding `first` and then `second` under their bare file names.
// The archive is mode 0600. Raises tolvex::Error on any failure and then leaves no
// archive behind.
void CompressReport(const std::string& archive, const std::string& first, const std::string& second);

}  // namespace tolvex::report
