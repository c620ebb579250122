#include "report/make_dump.h"

#include "host/log.h"
#include "platform/error.h"
#include "platform/minidump/minidump_writer.h"
#include "platform/private_files.h"
#include "platform/proc_info.h"
#include "platform/terminate_process.h"
#include "platform/unique_fd.h"

#include <sys/capability.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

namespace tolvex::report {

namespace {

using host::LogTraceFmt;
using platform::UniqueFd;

// Set only by tests: the writer is linked into this program and never missing otherwise.
std::atomic<bool> g_writer_missing{false};

}  // namespace

void SetDumpFunctionsMissingForTest(bool missing) { g_writer_missing = missing; }

bool EnableProcessPrivilege() {
  cap_t caps = ::cap_get_proc();
  if (!caps) return false;
  bool ok = true;
  cap_flag_value_t permitted = CAP_CLEAR;
  if (::cap_get_flag(caps, CAP_SYS_PTRACE, CAP_PERMITTED, &permitted) != 0) {
    ok = false;
  } else if (permitted == CAP_SET) {
    // Capabilities belong to the calling thread: the dump step attaches from this thread.
    const cap_value_t wanted[] = {CAP_SYS_PTRACE};
    ok = ::cap_set_flag(caps, CAP_EFFECTIVE, 1, wanted, CAP_SET) == 0 && ::cap_set_proc(caps) == 0;
  }
  ::cap_free(caps);
  return ok;
}

bool WriteMiniDump(const std::string& dump_path, int process_handle, uint32_t pid, uint32_t tid, uintptr_t ex_pointers,
                   const std::function<void()>& once_read) {
  // The caller holds the pidfd open for the time of the dump; the writer itself reads the
  // process through ptrace and /proc.
  (void)process_handle;
  if (g_writer_missing) throw Error("The minidump writer is not available");

  // The lock is taken on the descriptor the file is truncated through and held until it
  // is closed: a file another program holds locked is left as it is, and nobody else
  // writes into the dump meanwhile.
  int created = -1;
  bool locked_by_other = false;
  try {
    created = platform::CreatePrivateFile(dump_path, &locked_by_other);
  } catch (const platform::PrivatePathError& e) {
    LogTraceFmt("WriteMiniDump: %s", {e.what()});
    return false;
  }
  if (locked_by_other) {
    LogTraceFmt("WriteMiniDump: the file %s is locked by another program", {dump_path});
    return false;
  }
  UniqueFd file(created);

  minidump::DumpRequest request;
  request.pid = static_cast<pid_t>(pid);
  request.crashed_thread = static_cast<pid_t>(tid);
  request.exception_pointers = ex_pointers;
  std::optional<std::string> failure;
  try {
    // What does not need the process stopped (its modules) is read while it still runs;
    // what is read while it is stopped is held in memory, so the file is written once
    // the process is no longer needed.
    const minidump::EarlyRead early = minidump::ReadBeforeStop(request.pid);
    minidump::WriteMinidump(file.get(), request, &early, once_read);
  } catch (const minidump::DumpError& e) {
    failure = e.what();
  }
  if (failure) {
    LogTraceFmt("WriteMiniDump: %s", {*failure});
    return false;
  }
  return true;
}

DumpResult MakeDump(const std::string& dump_path, const TReportData& report, const std::function<void()>& ended) {
  if (report.ProcessID == 0) return DumpResult::kNoProcessId;
  if (report.ThreadID == 0) return DumpResult::kNoThreadId;
  if (report.FileName.empty()) return DumpResult::kNoFileName;
  if (!EnableProcessPrivilege()) return DumpResult::kPrivilegeFailed;

  const int pidfd = platform::OpenProcessFd(report.ProcessID);
  if (pidfd < 0) {
    LogTraceFmt("MakeDump: OpenProcess failed with error = %d", {errno});
    return DumpResult::kOpenProcessFailed;
  }
  UniqueFd process(pidfd);
  // The crashed process is ended as soon as everything the dump holds has been read from
  // it, before the file is written; when the dump fails, once the attempt is over.
  bool killed = false;
  const auto end_process = [&] {
    platform::TerminateCrashedProcess(report.ProcessID);
    killed = true;
    if (ended) ended();
  };
  const bool written =
      WriteMiniDump(dump_path, process.get(), report.ProcessID, report.ThreadID, report.ExPointers, end_process);
  if (!killed) end_process();
  return written ? DumpResult::kWritten : DumpResult::kWriteFailed;
}

}  // namespace tolvex::report
