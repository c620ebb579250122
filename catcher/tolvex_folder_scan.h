/* Going through the entries of an open folder with system calls only (getdents64, no
 * allocation), as the catcher's signal handler and its install may. Plain C. */
#ifndef TOLVEX_FOLDER_SCAN_H
#define TOLVEX_FOLDER_SCAN_H

#ifdef __cplusplus
extern "C" {
#endif

/* Calls visit(name, context) for each entry of the open folder `dir` ("." and ".."
 * included), from where the descriptor stands, until visit returns non-zero; reads the
 * listing at most `max_reads` times (0: until its end). Returns what visit returned, or 0. */
int tolvex_scan_folder(int dir, int max_reads, int (*visit)(const char* name, void* context), void* context);

#ifdef __cplusplus
}
#endif

#endif
