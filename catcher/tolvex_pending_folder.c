/*
 * Builds the pending folder's path in the caller's buffers. The state folder is tried first; when
 * none is set, its path is too long or the ownership check fails, the user's temporary folder is
 * used instead.
 */
#define _GNU_SOURCE
#include "tolvex_pending_folder.h"

#include "tolvex_user_temp.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int Join(char* out, size_t size, const char* first, const char* second) {
  const size_t a = strlen(first), b = strlen(second);
  /* The 1 is for the closing NUL: "/a" and "/" need 4 bytes. */
  if (a + b + 1 > size) {
    errno = ENAMETOOLONG;
    return -1;
  }
  memcpy(out, first, a);
  memcpy(out + a, second, b);
  out[a + b] = '\0';
  return 0;
}

int tolvex_pending_folder(char* out, size_t size, char* state, size_t state_size) {
  const char* xdg = getenv("XDG_STATE_HOME");
  const char* home = getenv("HOME");
  char folder[PATH_MAX];
  folder[0] = '\0';
  if (xdg && xdg[0] == '/') {
    if (Join(folder, sizeof folder, xdg, "/") != 0) folder[0] = '\0';
  } else if (home && home[0] == '/') {
    if (Join(folder, sizeof folder, home, "/.local/state/") != 0) folder[0] = '\0';
  }
  if (folder[0]) {
    struct stat st;
    /* A state folder that lstat cannot find is judged by $HOME, even when XDG_STATE_HOME named it. */
    const int usable = lstat(folder, &st) == 0 ? tolvex_user_owns_folder(folder)
                                               : (home && home[0] == '/' && tolvex_user_owns_folder(home));
    if (usable) {
      /* A caller's buffer that is too small fails here, without trying the temporary folder. */
      if (Join(state, state_size, folder, "") != 0) return -1;
      return Join(out, size, folder, TOLVEX_PENDING_STATE_NAME "/");
    }
  }
  char temp[PATH_MAX];
  if (tolvex_user_temp_folder(temp, sizeof temp) != 0) return -1;
  if (state_size == 0) {
    errno = ENAMETOOLONG;
    return -1;
  }
  state[0] = '\0';
  return Join(out, size, temp, TOLVEX_PENDING_TEMP_NAME "/");
}
