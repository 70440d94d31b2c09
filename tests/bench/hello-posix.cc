// The floor of the one-file run in scripts/bench-linux.sh: a hello that
// starts one child, as the program starts its player (searched in PATH, in
// a session of its own, the standard streams on /dev/null, not waited for),
// and ends.
//
//   hello CHILD [ARG...]
#include <fcntl.h>
#include <spawn.h>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd < 3; ++fd)
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child;
  return posix_spawnp(&child, argv[1], &actions, &attributes, argv + 1, environ) == 0 ? 0 : 1;
}
