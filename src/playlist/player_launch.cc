#include "playlist/player_launch.h"

#include "platform/platform.h"
#include "run/folders.h"
#include "run/run_state.h"
#include "text/command_line_quoting.h"
#include "text/text.h"

std::string playerCommandLine(const RunState& run, const std::string& playlistPath) {
  // The playlist path goes in first, so a placeholder word inside the
  // program folder's path is expanded as well. The section writes the quotes
  // around "$PLAYLIST_" where its player needs them; a quote or backslashes
  // in the path are escaped so that the player's split gives the path back.
  std::string arguments = replaceInCommandLine(run.profile.commandLine, "$PLAYLIST_", playlistPath);
  arguments = expandFolderPlaceholders(run.folders, arguments);
  // The whole command line is handed over, however long.
  return "\"" + run.profile.playerPath + "\" " + arguments;
}

void launchPlayer(RunState& run, const std::string& playlistPath) {
  // Not waited for; a player that cannot be started goes unreported.
  run.platform.startProcess(playerCommandLine(run, playlistPath),
                            showStateValue(run.profile.windowState));
}
