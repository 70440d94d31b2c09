#include "run/run.h"

#include "config/automation_rules.h"
#include "config/command_line.h"
#include "config/configuration.h"
#include "config/look_settings.h"
#include "dialogs/choose_box.h"
#include "dialogs/writing_mode_question.h"
#include "messages/language_selection.h"
#include "messages/message_table.h"
#include "platform/platform.h"
#include "playlist/player_launch.h"
#include "playlist/player_profile.h"
#include "playlist/playlist_writer.h"
#include "run/folders.h"
#include "run/requests.h"
#include "run/run_state.h"
#include "run/shortfalls.h"
#include "selection/automatic_decision.h"
#include "selection/selected_files.h"

namespace {

// Decides the player of an automatic run while the file set is built with
// the basic filter, then loads its profile. The option choices stay unused.
bool decideAutomatically(RunState& run, std::vector<std::string> pending) {
  DecisionCounts counts;  // countFile sizes it to the rules
  bool built = buildFileSet(run, std::move(pending), run.rules.basicFilter, false,
                            [&](const std::string& extension) {
                              countFile(run.rules, counts, extension);
                            });
  if (!built) return false;
  run.runMode = decidePlayer(run.rules, counts);
  return loadPlayerProfile(run);
}

// A choose-box run shows the box first; a direct run names the player.
// Either way the profile is loaded, adjusted by the option choices, and the
// file set built with the player's filter.
bool choosePlayer(RunState& run, std::vector<std::string> pending) {
  if (run.runMode == kChooseMode && !runChooseBox(run)) return false;
  if (!loadPlayerProfile(run)) return false;
  applyOptionChoices(run);
  const std::string& filter = run.profile.filter;
  return buildFileSet(run, std::move(pending), filter, filter.empty());
}

bool runStages(RunState& run) {
  Platform& platform = run.platform;
  run.codePage = codePageFromDecoder(
      [&platform](std::string_view bytes) { return platform.ansiToUtf8(bytes); });
  run.host = platform.conventions();
  if (!findFolders(run)) return false;
  if (answerRequest(run)) return true;
  if (!selectLanguage(run)) return false;
  loadMessageTable(run);
  if (!parseCommandLine(run)) return false;
  if (!loadConfiguration(run)) return false;
  run.look = loadLookSettings(run);
  if (run.runMode == kAutoMode && !loadAutomationRules(run)) return false;

  std::optional<std::vector<std::string>> pending = readListFile(run);
  if (!pending) return false;
  bool decided = run.runMode == kAutoMode ? decideAutomatically(run, std::move(*pending))
                                          : choosePlayer(run, std::move(*pending));
  if (!decided) return false;

  if (!settleWritingMode(run)) return false;
  if (!writePlaylist(run)) return false;
  tellShortfalls(run, playlistPath(run));
  launchPlayer(run, playlistPath(run));
  return true;
}

}  // namespace

int runVantorel(Platform& platform) {
  RunState run(platform);
  runStages(run);
  return 0;
}
