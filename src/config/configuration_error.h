// The common report of an unusable main configuration file: a message box,
// then the file opened in the text editor, then the end of the run.
#ifndef VANTOREL_CONFIG_CONFIGURATION_ERROR_H_
#define VANTOREL_CONFIG_CONFIGURATION_ERROR_H_

#include <string>

struct RunState;

// Starts "Notepad.exe" on the main configuration file, without waiting.
void openConfigurationInEditor(RunState& run);

// Shows the text (information icon, OK) and opens the editor. The run ends
// after it: callers return "run ended" (false / nothing) right away.
void reportConfigurationError(RunState& run, const std::string& text, const std::string& title);

#endif  // VANTOREL_CONFIG_CONFIGURATION_ERROR_H_
