/* The exception catcher that products link: on a crash it starts Tolvex from the
 * folder of the running executable, lets it attach, and waits until it has ended.
 * Plain C; nothing is allocated once the catcher is installed. */
#ifndef TOLVEX_CATCHER_H
#define TOLVEX_CATCHER_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define TOLVEX_CATCHER_API __attribute__((visibility("default")))
#else
#define TOLVEX_CATCHER_API
#endif

/* Installs the handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT and SIGTRAP and
 * an alternate signal stack for the calling thread. silent != 0 asks Tolvex for the
 * silent action ("sendreport"), else for the dialog ("sendreportgui"). Everything the
 * handler needs (paths, argument texts) is prepared here. Returns 0, or -1 with errno. */
TOLVEX_CATCHER_API int tolvex_catcher_install(int silent);

/* Gives the calling thread its own alternate signal stack, so that a stack overflow on
 * that thread is still reported. Threads started after install call it once. Returns 0,
 * or -1 with errno. */
TOLVEX_CATCHER_API int tolvex_catcher_install_thread(void);

/* Switches reporting on or off (on when loaded). Off, a crash takes the signal's
 * default action without starting Tolvex. */
TOLVEX_CATCHER_API void tolvex_catcher_set_enabled(int enabled);
TOLVEX_CATCHER_API int tolvex_catcher_enabled(void);

/* Chooses the action requested from Tolvex (see tolvex_catcher_install). */
TOLVEX_CATCHER_API void tolvex_catcher_set_silent(int silent);

#ifdef __cplusplus
}
#endif

#endif
