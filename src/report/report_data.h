// The crash report record of one run. Texts and paths are UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace tolvex::report {

struct TReportData {
  std::string ExeName;   // full path of the crashed executable
  std::string FileName;  // full path of the report archive to create
  uint32_t ThreadID = 0;
  uint32_t ProcessID = 0;
  uintptr_t ExPointers = 0;           // address of the exception pointers record in the crashed process
  uint32_t ExCode = 0;                // exception code (the signal number on Linux)
  std::string UserName;               // never set by this program
  std::string EMail;                  // typed by the user in the dialog
  std::string Subject;                // never set by this program
  std::string Description;            // typed by the user in the dialog
  uint32_t RepCreationErrorInfo = 0;  // reserved
  bool KeptForLater = false;          // the upload failed and the report is kept to be sent later
};

}  // namespace tolvex::report
