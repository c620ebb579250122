/* The user's own temporary folder, part of the hand-off: the catcher puts each crash's
 * archive below it and Tolvex works there, so both follow one rule (plain C, system calls
 * only and no allocation, so the catcher can check it again in its signal handler):
 *   1. $TMPDIR, when it names a folder of the effective user that neither group nor
 *      others may write and that the user can write and enter;
 *   2. else $XDG_RUNTIME_DIR under the same condition;
 *   3. else /tmp/kvTemp-<uid>/, created mode 0700, when it is a real folder (not a
 *      symbolic link) of the effective user that nobody else may enter and the user can
 *      write and enter;
 *   4. else (another user made that name, or it is open to others) a private folder
 *      /tmp/kvTemp-<uid>-XXXXXX: the one an earlier process made, else a fresh one.
 * A folder another user made or can write is never used, so nobody else can block,
 * receive or read what is written below it. */
#ifndef TOLVEX_USER_TEMP_H
#define TOLVEX_USER_TEMP_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the folder, ending in "/", into out (size bytes). Returns 0, or -1 with errno
 * (ENAMETOOLONG when it does not fit, or the error of creating the fresh folder).
 * Not thread-safe: callers that may race hold their own lock. */
int tolvex_user_temp_folder(char* out, size_t size);

/* The same rule with the values of $TMPDIR and $XDG_RUNTIME_DIR given (NULL or empty for
 * unset): no environment look-up, only system calls, safe in a signal handler. */
int tolvex_user_temp_folder_of(const char* tmpdir, const char* runtime, char* out, size_t size);

/* Whether the folder (links followed: the user chose the name) belongs to the effective
 * user, neither group nor others may write into it, and the user can write and enter it.
 * Only system calls. */
int tolvex_user_owns_folder(const char* path);

#ifdef __cplusplus
}
#endif

#endif
