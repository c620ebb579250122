/*
 * Walks an open folder by filling a stack buffer with raw directory records and handing each name
 * to a callback, whose non-zero result ends the walk.
 */
#define _GNU_SOURCE
#include "tolvex_folder_scan.h"

#include <stdint.h>
#include <sys/syscall.h>
#include <unistd.h>

/* The directory entries as the kernel gives them. */
struct LinuxDirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

int tolvex_scan_folder(int dir, int max_reads, int (*visit)(const char* name, void* context), void* context) {
  char entries[4096] __attribute__((aligned(8)));
  for (int reads = 0; max_reads <= 0 || reads < max_reads; ++reads) {
    const long got = syscall(SYS_getdents64, dir, entries, sizeof entries);
    /* A failed read ends the walk like the end of the listing. */
    if (got <= 0) return 0;
    for (long at = 0; at < got;) {
      const struct LinuxDirent64* entry = (const struct LinuxDirent64*)(entries + at);
      /* Records vary in length, so d_reclen gives the step. */
      at += entry->d_reclen;
      const int result = visit(entry->d_name, context);
      if (result != 0) return result;
    }
  }
  return 0;
}
