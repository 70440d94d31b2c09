// The Linux program: one run against the real machine, its dialogs drawn
// with FLTK. The exit code is 0 whatever the run did, and 1 when it could not
// start (startProblem), which is said on standard error and, where there is a
// display, in a message box.
//
// The screen is a module of its own (platform-fltk.h), loaded at the first
// message, dialog or question about the work area: a run that shows nothing
// loads neither it nor the X, font and FLTK libraries it needs. The module is
// looked for beside the program (a portable program folder, the build
// folder), then where the installation puts it. Where it cannot be loaded,
// the run goes on as without a display.
//
// Where the program cannot name its own file (no /proc, and a name it was
// started by that leads nowhere), it still tells why in a message box: the
// module is then found beside the file that the system was asked to run.
#include <dlfcn.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include "messages/message_table.h"
#include "platform/platform-fltk.h"
#include "platform/platform-posix.h"
#include "run/run.h"

#ifndef VANTOREL_DATA_FROM_BIN
#define VANTOREL_DATA_FROM_BIN "../share/vantorel"
#endif
#ifndef VANTOREL_MODULE_FROM_BIN
#define VANTOREL_MODULE_FROM_BIN "../lib/vantorel/screen"
#endif

namespace {

// The program file by which the module is found: the one the layer found,
// else the path that exec was given (relative to the current folder).
std::string programFileForModule(const PosixEnvironment& environment) {
  if (!environment.executable.empty()) return environment.executable;
  const char* executed = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (!executed || !*executed) return std::string();
  if (*executed == '/') return executed;
  char folder[PATH_MAX];
  if (!getcwd(folder, sizeof folder)) return std::string();
  return std::string(folder) + "/" + executed;
}

// The screen of the module, loaded when first asked for.
struct ModuleScreen : PosixScreen {
  explicit ModuleScreen(const std::string& executable) : executable_(executable) {}

  int messageBox(const std::string& text, const std::string& title, int style) override {
    if (PosixScreen* screen = loaded()) return screen->messageBox(text, title, style);
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    return (style & 0xF) == kStyleYesNo ? kButtonNo : kButtonOk;
  }
  int runDialog(const DialogDescription& dialog, const DialogHandler& handler) override {
    if (PosixScreen* screen = loaded()) return screen->runDialog(dialog, handler);
    return answerUnseen(dialog, handler);
  }
  WorkArea workArea() override {
    if (PosixScreen* screen = loaded()) return screen->workArea();
    return WorkArea{0, 0, 1024, 768};
  }

  bool available() override {
    PosixScreen* screen = loaded();
    return screen && screen->available();
  }

 private:
  PosixScreen* loaded() {
    if (tried_) return screen_.get();
    tried_ = true;
    const size_t cut = executable_.rfind('/');
    if (cut == std::string::npos) {
      std::fprintf(stderr, "vantorel: the screen module cannot be found without the program file\n");
      return nullptr;
    }
    const std::string folder = executable_.substr(0, cut + 1);
    std::string problem;
    for (const std::string& path : {folder + kScreenModuleName,
                                    folder + VANTOREL_MODULE_FROM_BIN "/" + kScreenModuleName}) {
      void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!module) {
        if (problem.empty()) problem = dlerror();
        continue;
      }
      auto create = reinterpret_cast<NewScreenFunction>(dlsym(module, kScreenModuleEntry));
      if (!create) {
        problem = dlerror();
        continue;
      }
      // The module stays loaded to the end of the process.
      screen_.reset(create());
      return screen_.get();
    }
    std::fprintf(stderr, "vantorel: no screen: %s\n", problem.c_str());
    return nullptr;
  }

  std::string executable_;
  bool tried_ = false;
  std::unique_ptr<PosixScreen> screen_;
};

}  // namespace

int main(int argc, char** argv) {
  PosixEnvironment environment =
      PosixEnvironment::current(argc, argv, VANTOREL_DATA_FROM_BIN);
  ModuleScreen screen(programFileForModule(environment));
  PosixPlatform platform(std::move(environment), &screen);
  if (const std::optional<std::string> problem = platform.startProblem()) {
    std::fprintf(stderr, "vantorel: %s\n", problem->c_str());
    if (screen.available()) screen.messageBox(*problem, kProgramTitle, kStyleExclamation);
    return 1;
  }
  return runVantorel(platform);
}
