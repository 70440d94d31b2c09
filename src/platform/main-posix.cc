// The Linux program: one run against the real machine, its dialogs drawn
// with FLTK. The exit code is 0 whatever the run did, and 1 when it could not
// start (startProblem), which is said on standard error and, where there is a
// display, in a message box.
#include <cstdio>

#include "messages/message_table.h"
#include "platform/platform-fltk.h"
#include "platform/platform-posix.h"
#include "run/run.h"

#ifndef VANTOREL_DATA_FROM_BIN
#define VANTOREL_DATA_FROM_BIN "../share/vantorel"
#endif

int main(int argc, char** argv) {
  FltkScreen screen;
  PosixPlatform platform(PosixEnvironment::current(argc, argv, VANTOREL_DATA_FROM_BIN), &screen);
  if (const std::optional<std::string> problem = platform.startProblem()) {
    std::fprintf(stderr, "vantorel: %s\n", problem->c_str());
    if (screen.available()) screen.messageBox(*problem, kProgramTitle, kStyleExclamation);
    return 1;
  }
  return runVantorel(platform);
}
