// For tests: the folders of the simulated machine that the tests lay out, a
// 64-bit Windows with the file manager installed, the program in `program`.
#ifndef VANTOREL_RUN_TEST_FOLDERS_H_
#define VANTOREL_RUN_TEST_FOLDERS_H_

#include <string>
#include <utility>

#include "run/folders.h"

inline Folders testFolders(std::string program) {
  Folders folders;
  folders.program = std::move(program);
  folders.programFiles = "C:\\Program Files";
  folders.programFiles64 = "C:\\Program Files";
  folders.totalCommander = "C:\\TC";
  folders.windows = "C:\\Windows";
  folders.system = "C:\\Windows\\System32";
  return folders;
}

#endif  // VANTOREL_RUN_TEST_FOLDERS_H_
