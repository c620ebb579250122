#define _GNU_SOURCE
#include "tolvex_user_temp.h"

#include "tolvex_folder_scan.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

/* The fresh folder of rule 4, reused while it stays ours. */
static char g_fresh[64];
static unsigned g_fresh_counter = 0;

static size_t Length(const char* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

/* Whether the effective user may make files in the folder and enter it: a folder the user
 * owns but made read-only, or one on a read-only mount, is of no use. */
static int Writable(const char* path) { return faccessat(AT_FDCWD, path, W_OK | X_OK, AT_EACCESS) == 0; }

int tolvex_user_owns_folder(const char* path) {
  struct stat st;
  if (!path || !*path || stat(path, &st) != 0) return 0;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && Writable(path);
}

/* Stricter, for names under the shared /tmp: a real folder, the user's, closed to others. */
static int PrivateFolder(const char* path) {
  struct stat st;
  if (lstat(path, &st) != 0) return 0;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0 && Writable(path);
}

static int Copy(char* out, size_t size, const char* folder) {
  const size_t n = Length(folder);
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

/* What FindFresh looks for: "/tmp/<base>-XXXXXX", and where it puts the folder found. */
struct FreshSearch {
  const char* name; /* "/tmp/<base>" */
  size_t length;
  char* fresh;
};

/* Whether the /tmp entry is a private folder "<base>-XXXXXX" of the user's. */
static int IsFresh(const char* entry, void* context) {
  const struct FreshSearch* search = (const struct FreshSearch*)context;
  const size_t length = search->length;
  const size_t n = Length(entry);
  if (n != length - 5 + 7 || memcmp(entry, search->name + 5, length - 5) != 0 || entry[length - 5] != '-') return 0;
  memcpy(search->fresh, "/tmp/", 5);
  memcpy(search->fresh + 5, entry, n + 1);
  return PrivateFolder(search->fresh);
}

/* Looks in /tmp for a private folder "<name>-XXXXXX" of the user's into fresh (at least
 * sizeof g_fresh bytes); system calls only. Returns 1 when one was found. */
static int FindFresh(const char* name, char* fresh) {
  const int dir = open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 0;
  struct FreshSearch search = {name, Length(name), fresh};
  const int found = tolvex_scan_folder(dir, 0, IsFresh, &search);
  close(dir);
  if (!found) fresh[0] = '\0';
  return found;
}

/* Makes a new folder "<name>-XXXXXX", mode 0700, into fresh; system calls only. */
static int MakeFresh(const char* name, char* fresh) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const size_t length = Length(name);
  memcpy(fresh, name, length);
  fresh[length] = '-';
  for (int attempt = 0; attempt < 100; ++attempt) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t seed = (uint64_t)now.tv_nsec ^ ((uint64_t)now.tv_sec << 30) ^ ((uint64_t)getpid() << 16) ^
                    (uint64_t)__atomic_fetch_add(&g_fresh_counter, 1, __ATOMIC_SEQ_CST) * 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < 6; ++i) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      fresh[length + 1 + i] = letters[(seed >> 33) % (sizeof letters - 1)];
    }
    fresh[length + 7] = '\0';
    if (mkdir(fresh, 0700) == 0) return 0;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

int tolvex_user_temp_folder_of(const char* tmpdir, const char* runtime, char* out, size_t size) {
  if (tolvex_user_owns_folder(tmpdir)) return Copy(out, size, tmpdir);
  if (tolvex_user_owns_folder(runtime)) return Copy(out, size, runtime);

  char name[48];
  PerUserName(name);
  if (mkdir(name, 0700) != 0 && errno != EEXIST) return -1;
  if (PrivateFolder(name)) return Copy(out, size, name);

  /* The per-user name is taken by someone else (or was opened up): a private folder of
   * the form <name>-XXXXXX, the one an earlier process made when there is one (nobody
   * else can make a folder that is the user's), so every process agrees on it. */
  if (g_fresh[0] && PrivateFolder(g_fresh)) return Copy(out, size, g_fresh);
  char fresh[sizeof g_fresh];
  if (!FindFresh(name, fresh) && MakeFresh(name, fresh) != 0) return -1;
  memcpy(g_fresh, fresh, sizeof fresh);
  return Copy(out, size, fresh);
}

int tolvex_user_temp_folder(char* out, size_t size) {
  return tolvex_user_temp_folder_of(getenv("TMPDIR"), getenv("XDG_RUNTIME_DIR"), out, size);
}
