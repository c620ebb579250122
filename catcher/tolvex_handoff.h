/* The hand-off between a product's catcher and Tolvex, in one place for both sides: the
 * names of the arguments the catcher puts on Tolvex's command line (one argv element
 * "Name=value" each; Tolvex matches names in any letter case), the two actions, and the
 * exception pointers record the catcher leaves in the crashed process for the dump
 * writer to read. Plain C, included by the catcher (C11) and by Tolvex (C++20); a change
 * here changes both sides at once. */
#ifndef TOLVEX_HANDOFF_H
#define TOLVEX_HANDOFF_H

#include <stddef.h>
#include <stdint.h>

/* Argument names, in the spelling the catcher sends. */
#define TOLVEX_ARG_ACTION "Action"
#define TOLVEX_ARG_PROCESS_ID "ProcessID"
#define TOLVEX_ARG_THREAD_ID "ThreadID"
#define TOLVEX_ARG_FILE_NAME "FileName"
#define TOLVEX_ARG_EXCEPTION_POINTERS "expointers"
#define TOLVEX_ARG_EXE_NAME "exename"
#define TOLVEX_ARG_EXCEPTION_CODE "ExCode"

/* Values of TOLVEX_ARG_ACTION: report silently, or show the report dialog. */
#define TOLVEX_ACTION_SILENT "sendreport"
#define TOLVEX_ACTION_DIALOG "sendreportgui"
/* A third value, with no other argument: send the user's pending reports (reports an
 * earlier run could not deliver and kept, tolvex_pending_folder.h) and nothing else. The
 * catcher asks for it at install, detached, when the pending folder holds anything. */
#define TOLVEX_ACTION_PENDING "sendpending"

/* Where reports are made: the folder TOLVEX_WORKING_FOLDER_NAME in the user's own
 * temporary folder (tolvex_user_temp.h). The catcher gives each crash a folder of its own
 * there, TOLVEX_CRASH_FOLDER_PREFIX "<pid>-<start>-<tid>-<n>" (<start>: the process's start
 * time, field 22 of /proc/<pid>/stat; <n>: a counter of the process), and asks for the
 * archive TOLVEX_ARCHIVE_FILE_NAME in it; each run of Tolvex works in a folder
 * TOLVEX_RUN_FOLDER_PREFIX "<pid>-<start>-XXXXXX" of its own. A folder whose owner
 * process has ended is removed by the next run of Tolvex. */
#define TOLVEX_WORKING_FOLDER_NAME "kvCrReps"
#define TOLVEX_CRASH_FOLDER_PREFIX "crash-"
#define TOLVEX_RUN_FOLDER_PREFIX "run-"
#define TOLVEX_ARCHIVE_FILE_NAME "report.kvrep"

/* The reporter's file name, in the folder of the crashed executable. */
#define TOLVEX_REPORTER_FILE_NAME "Tolvex"
/* The reporter's program for the dialog action, beside it. Tolvex becomes it when it is
 * asked for the dialog; the catcher starts it directly and Tolvex only when it cannot. */
#define TOLVEX_DIALOG_PROGRAM_FILE_NAME "TolvexDialog"

/* The exception pointers record. It lives on the crashed thread's signal stack, which
 * stays put while the catcher waits for Tolvex; TOLVEX_ARG_EXCEPTION_POINTERS carries its
 * address in decimal. Both fields are addresses in the crashed process: the siginfo_t
 * and the ucontext_t the kernel handed to the signal handler. Tolvex never dereferences
 * them; it reads the record and what it points to from the stopped process. */
struct tolvex_exception_pointers {
  uint64_t siginfo;
  uint64_t ucontext;
};

#ifdef __cplusplus
#define TOLVEX_HANDOFF_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define TOLVEX_HANDOFF_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

/* The reader copies 16 bytes from the crashed process: two little-endian 64-bit
 * addresses, the siginfo_t first. */
TOLVEX_HANDOFF_STATIC_ASSERT(sizeof(struct tolvex_exception_pointers) == 16, "the record is two 64-bit addresses");
TOLVEX_HANDOFF_STATIC_ASSERT(offsetof(struct tolvex_exception_pointers, siginfo) == 0, "siginfo_t address first");
TOLVEX_HANDOFF_STATIC_ASSERT(offsetof(struct tolvex_exception_pointers, ucontext) == 8, "ucontext_t address second");
/* The addresses are stored at full width: only 64-bit processes are reported. */
TOLVEX_HANDOFF_STATIC_ASSERT(sizeof(void*) == sizeof(uint64_t), "64-bit processes only");

#endif
