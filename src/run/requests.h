// The command lines that ask for an answer instead of a run: --help,
// --version, and on Windows --install-send-to and --uninstall-send-to.
#ifndef VANTOREL_RUN_REQUESTS_H_
#define VANTOREL_RUN_REQUESTS_H_

struct RunState;

// The names of the shortcuts that --install-send-to makes in Windows
// Explorer's Send To folder, without ".lnk", and what each starts.
struct SendToShortcut {
  const char* name;
  const char* arguments;
};
constexpr SendToShortcut kSendToShortcuts[] = {
    {"Vantorel \xE2\x80\x93 choose a player", "--files [CHOOSE]"},
    {"Vantorel \xE2\x80\x93 automatic", "--files [AUTO]"},
};

// Answers such a command line and returns true; false (having done
// nothing) for any other. Runs after the folders are known and before the
// language is chosen, so that it never asks for one: its texts come from
// Default.LNG, else the shipped English language file. On a system with a
// console the help and the version go to standard output; elsewhere every
// answer is a message box.
bool answerRequest(RunState& run);

#endif  // VANTOREL_RUN_REQUESTS_H_
