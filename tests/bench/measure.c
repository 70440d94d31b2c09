/* Runs one command and reports what it took, for the benchmark scripts:
 *
 *   measure REPORT COMMAND [ARG...]
 *
 * writes one line to the file REPORT, "WALL_NS USER_US SYSTEM_US PEAK_KIB
 * STATUS": the wall-clock time from just before the start to the end of the
 * command (nanoseconds), its processor time in user and system mode
 * (microseconds) and its peak resident set size (KiB), from wait4, and its
 * exit status (128 + the signal when a signal ended it). Its standard
 * streams are the command's.
 *
 * A small C program in between, rather than the script's own process: a
 * process's peak resident size starts from that of the process it was forked
 * from and carries over an exec, so a command started straight from Python
 * would report Python's peak when its own is smaller. */
#include <spawn.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: measure REPORT COMMAND [ARG...]\n");
    return 2;
  }
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t child;
  if (posix_spawnp(&child, argv[2], NULL, NULL, argv + 2, environ) != 0) {
    perror("measure");
    return 2;
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) != child) {
    perror("measure");
    return 2;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  const long long wall =
      (long long)(end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  FILE* report = fopen(argv[1], "w");
  if (!report) {
    perror(argv[1]);
    return 2;
  }
  fprintf(report, "%lld %lld %lld %ld %d\n", wall,
          (long long)usage.ru_utime.tv_sec * 1000000LL + usage.ru_utime.tv_usec,
          (long long)usage.ru_stime.tv_sec * 1000000LL + usage.ru_stime.tv_usec, usage.ru_maxrss,
          code);
  return fclose(report) == 0 ? 0 : 2;
}
