#include "config/configuration_error.h"

#include "messages/message_table.h"
#include "platform/platform.h"
#include "run/run_state.h"
#include "text/command_line_quoting.h"

void openConfigurationInEditor(RunState& run) {
  std::string path = run.folders.program + run.configurationName;
  run.platform.startProcess(run.host.editor + " " + commandLineQuoted(path), kShowNormal);
}

void reportConfigurationError(RunState& run, const std::string& text, const std::string& title) {
  showMessage(run, text, kStyleInformation, title);
  openConfigurationInEditor(run);
}
