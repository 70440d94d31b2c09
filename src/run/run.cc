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
#include "run/write_while_listing.h"
#include "selection/automatic_decision.h"
#include "selection/selected_files.h"

namespace {

// Decides the player of an automatic run while the file set is built with
// the basic filter, then loads its profile. The option choices stay unused.
bool decideAutomatically(RunState& run, const std::vector<std::string>& pending) {
  DecisionCounts counts;  // countFile sizes it to the rules
  bool built = buildFileSet(run, pending, run.rules.basicFilter, false,
                            [&](const std::string& extension) {
                              countFile(run.rules, counts, extension);
                            });
  if (!built) return false;
  run.runMode = decidePlayer(run.rules, counts);
  return loadPlayerProfile(run);
}

// A choose-box run shows the box first; a direct run names the player.
// Either way the profile is loaded and adjusted by the option choices.
bool choosePlayer(RunState& run) {
  if (run.runMode == kChooseMode && !runChooseBox(run)) return false;
  if (!loadPlayerProfile(run)) return false;
  applyOptionChoices(run);
  return true;
}

// Decides the player, lists the selection and writes the playlist. Once the
// player is known before the listing, its playlist is written while listing
// where its lines allow; otherwise the files are gathered first (with the
// player's filter), then the writing mode settled and the playlist written.
bool listAndWrite(RunState& run, const std::vector<std::string>& pending) {
  if (run.runMode == kAutoMode) {
    if (!decideAutomatically(run, pending)) return false;
  } else {
    if (!choosePlayer(run)) return false;
    const std::string& filter = run.profile.filter;
    if (canWriteWhileListing(run, pending)) {
      const ListingWrite done = writeWhileListing(run, pending, filter, filter.empty());
      if (done != ListingWrite::Redo) return done == ListingWrite::Written;
    }
    if (!buildFileSet(run, pending, filter, filter.empty())) return false;
  }
  return settleWritingMode(run) && writePlaylist(run);
}

bool runStages(RunState& run) {
  Platform& platform = run.platform;
  run.codePage = codePageFromDecoder(
      [&platform](std::string_view bytes) { return platform.ansiToUtf8(bytes); });
  run.host = platform.conventions();
  if (!findFolders(run)) return false;
  if (answerRequest(run)) return true;
  if (!selectLanguage(run)) return false;
  run.messagesDue = true;  // read at the first message
  if (!parseCommandLine(run)) return false;
  if (!loadConfiguration(run)) return false;
  findLookFile(run);
  if (run.runMode == kAutoMode && !loadAutomationRules(run)) return false;

  std::optional<std::vector<std::string>> pending = readListFile(run);
  if (!pending) return false;
  if (!listAndWrite(run, *pending)) return false;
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
