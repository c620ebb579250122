#define _GNU_SOURCE
#include "tolvex_user_temp.h"

#include <dirent.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* The fresh folder of rule 4, reused while it stays ours. */
static char g_fresh[64];

/* Whether the folder (links followed: the user chose the name) belongs to the effective
 * user and nobody else may write into it. */
static int OwnFolder(const char* path) {
  struct stat st;
  if (!path || !*path || stat(path, &st) != 0) return 0;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

/* Stricter, for names under the shared /tmp: a real folder, the user's, closed to others. */
static int PrivateFolder(const char* path) {
  struct stat st;
  if (lstat(path, &st) != 0) return 0;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

static int Copy(char* out, size_t size, const char* folder) {
  const size_t n = strlen(folder);
  const int slash = n > 0 && folder[n - 1] == '/';
  if (n + (slash ? 0 : 1) + 1 > size) {
    errno = ENAMETOOLONG;
    return -1;
  }
  memcpy(out, folder, n);
  if (!slash) out[n] = '/';
  out[n + (slash ? 0 : 1)] = '\0';
  return 0;
}

/* "/tmp/kvTemp-<uid>" into buffer (at least 40 bytes). */
static void PerUserName(char* buffer) {
  static const char prefix[] = "/tmp/kvTemp-";
  char digits[16];
  size_t n = 0;
  unsigned long uid = (unsigned long)geteuid();
  do {
    digits[n++] = (char)('0' + uid % 10);
    uid /= 10;
  } while (uid != 0);
  memcpy(buffer, prefix, sizeof prefix - 1);
  size_t pos = sizeof prefix - 1;
  while (n > 0) buffer[pos++] = digits[--n];
  buffer[pos] = '\0';
}

int tolvex_user_temp_folder(char* out, size_t size) {
  const char* tmpdir = getenv("TMPDIR");
  if (OwnFolder(tmpdir)) return Copy(out, size, tmpdir);
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (OwnFolder(runtime)) return Copy(out, size, runtime);

  char name[48];
  PerUserName(name);
  if (mkdir(name, 0700) != 0 && errno != EEXIST) return -1;
  if (PrivateFolder(name)) return Copy(out, size, name);

  /* The per-user name is taken by someone else (or was opened up): a private folder of
   * the form <name>-XXXXXX, the one an earlier process made when there is one (nobody
   * else can make a folder that is the user's), so every process agrees on it. */
  if (g_fresh[0] && PrivateFolder(g_fresh)) return Copy(out, size, g_fresh);
  const size_t length = strlen(name);
  char fresh[sizeof g_fresh];
  fresh[0] = '\0';
  DIR* tmp = opendir("/tmp");
  if (tmp) {
    const struct dirent* entry;
    while ((entry = readdir(tmp)) != NULL) {
      const size_t n = strlen(entry->d_name);
      if (n != length - 5 + 7 || strncmp(entry->d_name, name + 5, length - 5) != 0 || entry->d_name[length - 5] != '-')
        continue;
      memcpy(fresh, "/tmp/", 5);
      memcpy(fresh + 5, entry->d_name, n + 1);
      if (PrivateFolder(fresh)) break;
      fresh[0] = '\0';
    }
    closedir(tmp);
  }
  if (!fresh[0]) {
    memcpy(fresh, name, length);
    memcpy(fresh + length, "-XXXXXX", sizeof "-XXXXXX");
    if (!mkdtemp(fresh)) return -1;
  }
  memcpy(g_fresh, fresh, sizeof fresh);
  return Copy(out, size, fresh);
}
