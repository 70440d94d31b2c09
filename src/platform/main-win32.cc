// The Windows program: one run against the real machine. The exit code is 0
// whatever the run did.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/platform-win32.h"
#include "run/run.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  Win32Platform platform;
  runVantorel(platform);
  return 0;
}
