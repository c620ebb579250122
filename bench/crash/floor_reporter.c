/* The crash benchmark's floors, started by the real catcher in place of Tolvex (it is
 * copied as "Tolvex" into a product folder of the benchmark's own). It ends the crashed
 * process (its parent) at once; when TOLVEX_BENCH_FLOOR_ARGS names a file, it then
 * becomes the program whose arguments that file lists, one a line (curl posting the
 * archive): the floor of a report stored at the HTTP client's pace. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(void) {
  kill(getppid(), SIGKILL);
  const char* list = getenv("TOLVEX_BENCH_FLOOR_ARGS");
  if (list == NULL || list[0] == '\0') return 0;
  static char text[16384];
  const int fd = open(list, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 1;
  text[n] = '\0';
  char* argv[64];
  int argc = 0;
  for (char* line = strtok(text, "\n"); line != NULL && argc < 63; line = strtok(NULL, "\n")) argv[argc++] = line;
  argv[argc] = NULL;
  if (argc == 0) return 1;
  execv(argv[0], argv);
  return 127;
}
