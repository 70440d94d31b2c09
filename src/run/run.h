// One whole run of the program, from the folders to the started player.
#ifndef VANTOREL_RUN_RUN_H_
#define VANTOREL_RUN_RUN_H_

struct Platform;

// Runs every stage in order against the given machine and returns the
// process exit code, which is 0 on every path.
int runVantorel(Platform& platform);

#endif  // VANTOREL_RUN_RUN_H_
