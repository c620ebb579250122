/* Loaded into the sample product by the crash benchmark (LD_PRELOAD): it notes the
 * moment of the fault. When the product installs a crash handler, the handler is wrapped:
 * the wrapper writes "FAULT <monotonic ns> <real-time ns>\n" to standard output
 * (async-signal-safe calls only), then runs the product's handler unchanged.
 * It takes itself out of LD_PRELOAD at load, so the reporter the catcher starts runs
 * without it. A write that fails is ignored: the benchmark then misses that crash. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef int (*SigactionFn)(int, const struct sigaction*, struct sigaction*);
typedef void (*HandlerFn)(int, siginfo_t*, void*);

static HandlerFn g_handlers[NSIG];

static size_t PutDecimal(char* out, uint64_t value) {
  char digits[24];
  size_t n = 0;
  do {
    digits[n++] = (char)('0' + value % 10);
    value /= 10;
  } while (value);
  for (size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}

static uint64_t Nanoseconds(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

static void StampAndForward(int sig, siginfo_t* info, void* context) {
  const uint64_t mono = Nanoseconds(CLOCK_MONOTONIC), real = Nanoseconds(CLOCK_REALTIME);
  char line[80] = "FAULT ";
  size_t n = 6;
  n += PutDecimal(line + n, mono);
  line[n++] = ' ';
  n += PutDecimal(line + n, real);
  line[n++] = '\n';
  if (write(STDOUT_FILENO, line, n) < 0) {
    /* the benchmark reads no stamp for this crash */
  }
  if (sig > 0 && sig < NSIG && g_handlers[sig]) g_handlers[sig](sig, info, context);
}

__attribute__((constructor)) static void DropFromPreload(void) { unsetenv("LD_PRELOAD"); }

int sigaction(int sig, const struct sigaction* action, struct sigaction* old) {
  static SigactionFn real = NULL;
  if (!real) real = (SigactionFn)dlsym(RTLD_NEXT, "sigaction");
  const int wrapped = action && (action->sa_flags & SA_SIGINFO) && sig > 0 && sig < NSIG &&
                      (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGABRT);
  if (!wrapped) return real(sig, action, old);
  struct sigaction copy = *action;
  g_handlers[sig] = action->sa_sigaction;
  copy.sa_sigaction = StampAndForward;
  return real(sig, &copy, old);
}
