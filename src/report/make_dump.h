// The dump step: a minidump of the crashed process, read while every thread of it is held
// stopped under ptrace; the crashed process is killed, then the file is written.
#pragma once

#include "report/report_data.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tolvex::report {

// Test seam: makes the dump writer count as missing (true) or present again (false), so
// tests can see how a missing writer is handled. The writer is part of this program and
// is never missing otherwise.
void SetDumpFunctionsMissingForTest(bool missing);

// The debug privilege: raises CAP_SYS_PTRACE into the effective set when it is permitted.
// True also when the account does not hold it: the dump then runs with the user's own
// rights. False when the capability set cannot be read or changed.
bool EnableProcessPrivilege();

// Creates the dump file (mode 0600, no link followed, refused while another program
// holds a lock on it), stops every thread of `pid`, reads what the dump holds and lets
// them run again, calls `once_read` (when given and all was read), then writes the file.
// `process_handle` is a pidfd of the process. True when the writer succeeded. Raises
// tolvex::Error when the writer counts as missing (SetDumpFunctionsMissingForTest).
bool WriteMiniDump(const std::string& dump_path, int process_handle, uint32_t pid, uint32_t tid, uintptr_t ex_pointers,
                   const std::function<void()>& once_read = {});

// The dump step's results; the pipeline passes them on unchanged as its own result codes.
enum class DumpResult : int32_t {
  kWritten = 0,
  kOpenProcessFailed = 2,  // the process cannot be opened
  kPrivilegeFailed = 3,    // the privilege step failed
  kNoFileName = 4,         // the report's FileName is empty
  kNoThreadId = 5,         // ThreadID is 0
  kNoProcessId = 6,        // ProcessID is 0
  kWriteFailed = 7,        // the dump could not be written
};

// Checks the report's identifiers in the order of the codes 6, 5, 4, then dumps. The
// crashed process is killed once the dump has read it, before its file is written, or
// after a failed attempt (kWriteFailed); `ended`, when given, is called right after the
// kill. Raises only when the writer counts as missing.
DumpResult MakeDump(const std::string& dump_path, const TReportData& report, const std::function<void()>& ended = {});

}  // namespace tolvex::report
