/* The crash handler of products. Only async-signal-safe calls happen in the handler:
 * every text it hands to Tolvex is prepared at install, numbers are formatted into
 * static buffers, the user's temporary folder is chosen again by the shared rule (it may
 * have gone or changed hands since install), each crash gets a folder of its own for its
 * archive (mkdir), and the
 * reporter is started with raw fork (no fork handlers run, so a
 * crash inside the allocator cannot dead-lock the report) and execve. */
#define _GNU_SOURCE
#include "tolvex_catcher.h"
#include "tolvex_folder_scan.h"
#include "tolvex_handoff.h"
#include "tolvex_pending_folder.h"
#include "tolvex_user_temp.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef PR_SET_PTRACER
#define PR_SET_PTRACER 0x59616d61
#endif

extern char** environ;

enum { kAltStackSize = 128 * 1024, kNumberSize = 32 };

static const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};

/* Whether a crash is reported, and whether the silent action is asked for. */
static int g_enabled = 1;
static int g_silent = 0;
static int g_installed = 0;

/* Prepared at install, in a private mapping of their own rather than in this library's
 * data: a dump carries the data of every loaded module, and these paths are made from
 * the environment (the user's temporary folder), which stays on the user's machine. */
struct PreparedTexts {
  char folder[PATH_MAX];
  char reporter[PATH_MAX + 8];
  char dialog_program[PATH_MAX + 16];
  /* FileName= with the archive in the crash's own folder, filled in the handler; the one
   * in the working folder itself is used when no folder of its own can be made. */
  char arg_filename[PATH_MAX + 160];
  char arg_shared_filename[PATH_MAX + 64];
  char temp[PATH_MAX];         /* the user's temporary folder, no trailing "/" */
  char working[PATH_MAX + 16]; /* its working folder, no trailing "/" */
  /* $TMPDIR and $XDG_RUNTIME_DIR as they were at install: the temporary folder is chosen
   * again at the crash, when the environment must not be read. */
  char env_tmpdir[PATH_MAX];
  char env_runtime[PATH_MAX];
  char stat[1024];
  char arg_exename[PATH_MAX + 16];
};
static struct PreparedTexts* g_texts = NULL;
static unsigned g_crash_counter = 0;
static char g_arg_silent[] = TOLVEX_ARG_ACTION "=" TOLVEX_ACTION_SILENT;
static char g_arg_dialog[] = TOLVEX_ARG_ACTION "=" TOLVEX_ACTION_DIALOG;

/* Filled by the one thread that reports. */
static char g_arg_pid[kNumberSize + 16];
static char g_arg_tid[kNumberSize + 16];
static char g_arg_pointers[kNumberSize + 16];
static char g_arg_code[kNumberSize + 16];
static char* g_argv[9];

/* The thread that reports; 0 while no crash is being reported. */
static int g_owner_tid = 0;

static size_t TextLength(const char* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

/* Copies prefix and the decimal form of value into buffer. */
static void FormatNumberArg(char* buffer, const char* prefix, int64_t value, int is_unsigned) {
  char digits[kNumberSize];
  size_t n = 0;
  uint64_t magnitude;
  int negative = 0;
  if (is_unsigned) {
    magnitude = (uint64_t)value;
  } else if (value < 0) {
    negative = 1;
    magnitude = (uint64_t)0 - (uint64_t)value;
  } else {
    magnitude = (uint64_t)value;
  }
  do {
    digits[n++] = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  size_t pos = TextLength(prefix);
  memcpy(buffer, prefix, pos);
  if (negative) buffer[pos++] = '-';
  while (n > 0) buffer[pos++] = digits[--n];
  buffer[pos] = '\0';
}

static int AppendText(char* buffer, size_t size, const char* text) {
  size_t used = TextLength(buffer);
  size_t add = TextLength(text);
  if (used + add + 1 > size) return -1;
  memcpy(buffer + used, text, add + 1);
  return 0;
}

static void TakeDefaultAction(int sig, pid_t tid) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, NULL);
  /* Pending until the handler returns; a fault also repeats when the instruction runs again. */
  syscall(SYS_tgkill, getpid(), tid, sig);
}

/* Closes every file from `first` on: the reporter inherits none of the product's files,
 * sockets or pipes, so nothing the product held stays open (a port bound, a pipe a
 * supervisor waits on) while the report is sent after the product has ended. */
static void CloseFilesFrom(int first) {
#ifdef SYS_close_range
  if (syscall(SYS_close_range, (unsigned)first, ~0U, 0) == 0) return;
#endif
  struct rlimit limit;
  rlim_t last = 65536;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < last)
    last = limit.rlim_cur;
  for (rlim_t fd = (rlim_t)first; fd < last; ++fd) close((int)fd);
}

/* Appends the decimal form of value. */
static int AppendNumber(char* buffer, size_t size, uint64_t value) {
  char digits[kNumberSize];
  size_t n = 0;
  do {
    digits[n++] = (char)('0' + value % 10);
    value /= 10;
  } while (value != 0);
  char text[kNumberSize];
  size_t pos = 0;
  while (n > 0) text[pos++] = digits[--n];
  text[pos] = '\0';
  return AppendText(buffer, size, text);
}

/* This process's start time (field 22 of /proc/self/stat); 0 when it cannot be read. */
static uint64_t ProcessStartTime(void) {
  const int fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  ssize_t got;
  do {
    got = read(fd, g_texts->stat, sizeof g_texts->stat - 1);
  } while (got < 0 && errno == EINTR);
  close(fd);
  if (got <= 0) return 0;
  g_texts->stat[got] = '\0';
  /* The name in parentheses may hold blanks: fields go on after the last ")". */
  const char* at = NULL;
  for (const char* p = g_texts->stat; *p; ++p)
    if (*p == ')') at = p;
  if (!at) return 0;
  int field = 2;
  for (++at; *at && field < 22; ++at)
    if (*at == ' ') ++field;
  uint64_t start = 0;
  while (*at >= '0' && *at <= '9') start = start * 10 + (uint64_t)(*at++ - '0');
  return start;
}

/* Chooses the user's temporary folder by the shared rule and prepares the working folder's
 * path and FileName= for the archive directly in it; both stay empty (FileName= with no
 * value) when the user has no temporary folder. Only system calls: this runs at install
 * and again in the signal handler, since the folder may have gone or changed hands while
 * the product ran (a temporary-file cleaner, the user, another user taking the name). */
static int PrepareWorkingFolder(void) {
  g_texts->temp[0] = '\0';
  g_texts->working[0] = '\0';
  g_texts->arg_shared_filename[0] = '\0';
  if (AppendText(g_texts->arg_shared_filename, sizeof g_texts->arg_shared_filename, TOLVEX_ARG_FILE_NAME "="))
    return -1;
  if (tolvex_user_temp_folder_of(g_texts->env_tmpdir, g_texts->env_runtime, g_texts->temp, sizeof g_texts->temp) != 0) {
    g_texts->temp[0] = '\0';
    return 0;
  }
  g_texts->temp[TextLength(g_texts->temp) - 1] = '\0';
  if (AppendText(g_texts->working, sizeof g_texts->working, g_texts->temp) ||
      AppendText(g_texts->working, sizeof g_texts->working, "/" TOLVEX_WORKING_FOLDER_NAME) ||
      AppendText(g_texts->arg_shared_filename, sizeof g_texts->arg_shared_filename, g_texts->working) ||
      AppendText(g_texts->arg_shared_filename, sizeof g_texts->arg_shared_filename, "/" TOLVEX_ARCHIVE_FILE_NAME) ||
      /* Room for the crash's own folder: "/crash-" and four numbers of up to 20 digits. */
      TextLength(g_texts->arg_shared_filename) + 96 > sizeof g_texts->arg_filename) {
    g_texts->working[0] = '\0';
    g_texts->arg_shared_filename[sizeof TOLVEX_ARG_FILE_NAME] = '\0';
    return -1;
  }
  return 0;
}

/* Whether the working folder is a real folder of the user's that nobody else may write. */
static int PrivateWorkingFolder(void) {
  struct stat st;
  if (lstat(g_texts->working, &st) != 0) return 0;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

/* Makes the crash's own folder and points FileName= at the archive in it; falls back to
 * the working folder itself. Only system calls: this runs in the signal handler. */
static char* CrashArchiveArgument(pid_t pid, pid_t tid) {
  if (PrepareWorkingFolder() != 0 || !g_texts->working[0]) return g_texts->arg_shared_filename;
  mkdir(g_texts->working, 0700);
  if (!PrivateWorkingFolder()) return g_texts->arg_shared_filename;
  const uint64_t start = ProcessStartTime();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const unsigned n = __atomic_fetch_add(&g_crash_counter, 1, __ATOMIC_SEQ_CST);
    g_texts->arg_filename[0] = '\0';
    if (AppendText(g_texts->arg_filename, sizeof g_texts->arg_filename, TOLVEX_ARG_FILE_NAME "=") ||
        AppendText(g_texts->arg_filename, sizeof g_texts->arg_filename, g_texts->working) ||
        AppendText(g_texts->arg_filename, sizeof g_texts->arg_filename, "/" TOLVEX_CRASH_FOLDER_PREFIX) ||
        AppendNumber(g_texts->arg_filename, sizeof g_texts->arg_filename, (uint64_t)pid) ||
        AppendText(g_texts->arg_filename, sizeof g_texts->arg_filename, "-") ||
        AppendNumber(g_texts->arg_filename, sizeof g_texts->arg_filename, start) ||
        AppendText(g_texts->arg_filename, sizeof g_texts->arg_filename, "-") ||
        AppendNumber(g_texts->arg_filename, sizeof g_texts->arg_filename, (uint64_t)tid) ||
        AppendText(g_texts->arg_filename, sizeof g_texts->arg_filename, "-") ||
        AppendNumber(g_texts->arg_filename, sizeof g_texts->arg_filename, n))
      break;
    const char* folder = g_texts->arg_filename + sizeof TOLVEX_ARG_FILE_NAME;
    if (mkdir(folder, 0700) == 0) {
      if (AppendText(g_texts->arg_filename, sizeof g_texts->arg_filename, "/" TOLVEX_ARCHIVE_FILE_NAME) == 0)
        return g_texts->arg_filename;
      rmdir(folder);
      break;
    }
    if (errno != EEXIST) break;
  }
  return g_texts->arg_shared_filename;
}

/* In a child about to become the reporter: no signal blocked, the product folder as its
 * current folder, then the reporter with `argv`. Never returns. Only system calls. */
static void ExecReporter(char** argv) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, NULL);
  if (chdir(g_texts->folder) != 0) {
    /* The reporter does not depend on its current folder. */
  }
  if (argv[1] == g_arg_dialog) {
    /* The dialog's own program at once: Tolvex would only become it. When it cannot be
     * started, Tolvex is, which says why and still ends this process. */
    argv[0] = g_texts->dialog_program;
    execve(g_texts->dialog_program, argv, environ);
    argv[0] = g_texts->reporter;
  }
  execve(g_texts->reporter, argv, environ);
  _exit(127);
}

/* Starts Tolvex (its dialog program for the dialog action), grants it ptrace, and waits
 * for its end. */
static void LaunchReportSender(int sig, const struct tolvex_exception_pointers* pointers, pid_t tid) {
  g_argv[0] = g_texts->reporter;
  g_argv[1] = __atomic_load_n(&g_silent, __ATOMIC_SEQ_CST) ? g_arg_silent : g_arg_dialog;
  FormatNumberArg(g_arg_pid, TOLVEX_ARG_PROCESS_ID "=", (int64_t)getpid(), 0);
  FormatNumberArg(g_arg_tid, TOLVEX_ARG_THREAD_ID "=", (int64_t)tid, 0);
  g_argv[2] = g_arg_pid;
  g_argv[3] = g_arg_tid;
  g_argv[4] = CrashArchiveArgument(getpid(), tid);
  FormatNumberArg(g_arg_pointers, TOLVEX_ARG_EXCEPTION_POINTERS "=", (int64_t)(intptr_t)pointers, 0);
  g_argv[5] = g_arg_pointers;
  g_argv[6] = g_texts->arg_exename;
  FormatNumberArg(g_arg_code, TOLVEX_ARG_EXCEPTION_CODE "=", (int64_t)(uint32_t)sig, 1);
  g_argv[7] = g_arg_code;
  g_argv[8] = NULL;

  int go[2];
  if (pipe2(go, O_CLOEXEC) != 0) return;
  pid_t child = (pid_t)syscall(SYS_fork);
  if (child == 0) {
    /* The reporter starts only after this process has allowed it to attach. */
    close(go[1]);
    char byte;
    ssize_t got;
    do {
      got = read(go[0], &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got != 1) _exit(126);
    CloseFilesFrom(3);
    /* A session of its own: the product's terminal hanging up must not end the report. */
    setsid();
    ExecReporter(g_argv);
  }
  close(go[0]);
  if (child < 0) {
    close(go[1]);
    return;
  }
  /* Needed where Yama restricts ptrace to descendants' ancestors; harmless elsewhere. */
  prctl(PR_SET_PTRACER, (unsigned long)child, 0, 0, 0);
  ssize_t put;
  do {
    put = write(go[1], "1", 1);
  } while (put < 0 && errno == EINTR);
  close(go[1]);
  int status;
  while (waitpid(child, &status, __WALL) < 0 && errno == EINTR) {
  }
}

static void OnCrash(int sig, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  const pid_t tid = (pid_t)syscall(SYS_gettid);
  int expected = 0;
  if (!__atomic_compare_exchange_n(&g_owner_tid, &expected, (int)tid, 0, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {
    if (expected == (int)tid) {
      /* A crash while reporting a crash: end the process the ordinary way. */
      TakeDefaultAction(sig, tid);
      errno = saved_errno;
      return;
    }
    /* Another thread is reporting; the reporter or that thread ends the process. */
    for (;;) pause();
  }
  if (__atomic_load_n(&g_enabled, __ATOMIC_SEQ_CST)) {
    /* On this thread's stack, which stays put until the reporter has ended. */
    const struct tolvex_exception_pointers pointers = {(uint64_t)(uintptr_t)info, (uint64_t)(uintptr_t)context};
    LaunchReportSender(sig, &pointers, tid);
  }
  TakeDefaultAction(sig, tid);
  errno = saved_errno;
}

int tolvex_catcher_install_thread(void) {
  stack_t current;
  if (sigaltstack(NULL, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return 0;
  const size_t page = (size_t)sysconf(_SC_PAGESIZE);
  void* memory = mmap(NULL, kAltStackSize + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return -1;
  /* A guard page below the stack turns an overflow of the handler into a clean fault. */
  mprotect(memory, page, PROT_NONE);
  stack_t stack;
  memset(&stack, 0, sizeof stack);
  stack.ss_sp = (char*)memory + page;
  stack.ss_size = kAltStackSize;
  if (sigaltstack(&stack, NULL) != 0) {
    const int error = errno;
    munmap(memory, kAltStackSize + page);
    errno = error;
    return -1;
  }
  return 0;
}

/* Whether a folder entry's name is a pending report's record. */
static int IsPendingRecord(const char* name, void* context) {
  (void)context;
  static const char suffix[] = TOLVEX_PENDING_RECORD_SUFFIX;
  const size_t length = strlen(name);
  return length > sizeof suffix - 1 && memcmp(name + length - (sizeof suffix - 1), suffix, sizeof suffix - 1) == 0;
}

/* One quick look: whether the user's pending folder holds a report's record. No folder,
 * one that is not the user's, or one without a record (empty, or only what a sender
 * removes or skips anyway): nothing to send. The listing is read a bounded number of
 * times. */
static int PendingReportsWaiting(void) {
  char folder[PATH_MAX];
  char state[PATH_MAX];
  if (tolvex_pending_folder(folder, sizeof folder, state, sizeof state) != 0) return 0;
  const int dir = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return 0;
  struct stat st;
  int waiting = 0;
  if (fstat(dir, &st) == 0 && st.st_uid == geteuid()) waiting = tolvex_scan_folder(dir, 4, IsPendingRecord, NULL);
  close(dir);
  return waiting;
}

/* Starts "Tolvex Action=sendpending" detached (its own session, no files of the product,
 * not a child of the product, which never waits for it). */
static void StartPendingSender(void) {
  static char action[] = TOLVEX_ARG_ACTION "=" TOLVEX_ACTION_PENDING;
  char* argv[] = {g_texts->reporter, action, NULL};
  const pid_t child = (pid_t)syscall(SYS_fork);
  if (child < 0) return;
  if (child == 0) {
    setsid();
    if ((pid_t)syscall(SYS_fork) != 0) _exit(0);
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    CloseFilesFrom(3);
    ExecReporter(argv);
  }
  int status;
  while (waitpid(child, &status, __WALL) < 0 && errno == EINTR) {
  }
}

int tolvex_catcher_install(int silent) {
  tolvex_catcher_set_silent(silent);
  if (__atomic_load_n(&g_installed, __ATOMIC_SEQ_CST)) return 0;
  if (!g_texts) {
    void* texts = mmap(NULL, sizeof *g_texts, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (texts == MAP_FAILED) return -1;
    g_texts = (struct PreparedTexts*)texts;
  }

  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return -1;
  exe[n] = '\0';
  char* slash = strrchr(exe, '/');
  if (!slash) {
    errno = ENOENT;
    return -1;
  }
  const size_t folder_length = (size_t)(slash - exe) + 1;
  memcpy(g_texts->folder, exe, folder_length);
  g_texts->folder[folder_length] = '\0';

  g_texts->reporter[0] = '\0';
  g_texts->dialog_program[0] = '\0';
  g_texts->arg_exename[0] = '\0';
  g_texts->env_tmpdir[0] = '\0';
  g_texts->env_runtime[0] = '\0';
  const char* tmpdir = getenv("TMPDIR");
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (AppendText(g_texts->reporter, sizeof g_texts->reporter, g_texts->folder) ||
      AppendText(g_texts->reporter, sizeof g_texts->reporter, TOLVEX_REPORTER_FILE_NAME) ||
      AppendText(g_texts->dialog_program, sizeof g_texts->dialog_program, g_texts->folder) ||
      AppendText(g_texts->dialog_program, sizeof g_texts->dialog_program, TOLVEX_DIALOG_PROGRAM_FILE_NAME) ||
      AppendText(g_texts->arg_exename, sizeof g_texts->arg_exename, TOLVEX_ARG_EXE_NAME "=") ||
      AppendText(g_texts->arg_exename, sizeof g_texts->arg_exename, exe) ||
      (tmpdir && AppendText(g_texts->env_tmpdir, sizeof g_texts->env_tmpdir, tmpdir)) ||
      (runtime && AppendText(g_texts->env_runtime, sizeof g_texts->env_runtime, runtime))) {
    errno = ENAMETOOLONG;
    return -1;
  }
  /* The user's own temporary folder: no other user can block or read what goes there.
   * Without one (no writable /tmp) crashes are still handed to Tolvex, with no archive
   * path; Tolvex then ends the crashed process without a report. */
  if (PrepareWorkingFolder() != 0) {
    errno = ENAMETOOLONG;
    return -1;
  }

  if (tolvex_catcher_install_thread() != 0) return -1;

  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = OnCrash;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; ++i)
    if (sigaction(kCrashSignals[i], &action, NULL) != 0) return -1;
  __atomic_store_n(&g_installed, 1, __ATOMIC_SEQ_CST);
  /* Reports an earlier crash could not send go out now, without delaying the product. */
  if (PendingReportsWaiting()) StartPendingSender();
  return 0;
}

void tolvex_catcher_set_enabled(int enabled) { __atomic_store_n(&g_enabled, enabled ? 1 : 0, __ATOMIC_SEQ_CST); }

int tolvex_catcher_enabled(void) { return __atomic_load_n(&g_enabled, __ATOMIC_SEQ_CST); }

void tolvex_catcher_set_silent(int silent) { __atomic_store_n(&g_silent, silent ? 1 : 0, __ATOMIC_SEQ_CST); }
