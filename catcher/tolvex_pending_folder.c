#define _GNU_SOURCE
#include "tolvex_pending_folder.h"

#include "tolvex_user_temp.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* A folder of the effective user that neither group nor others may write and the user
 * can write and enter (links followed: the user chose the name). */
static int OwnFolder(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) return 0;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
         faccessat(AT_FDCWD, path, W_OK | X_OK, AT_EACCESS) == 0;
}

static int Join(char* out, size_t size, const char* first, const char* second) {
  const size_t a = strlen(first), b = strlen(second);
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
    const int usable = lstat(folder, &st) == 0 ? OwnFolder(folder) : (home && home[0] == '/' && OwnFolder(home));
    if (usable) {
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
