#include "playlist/player_profile.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "config/configuration.h"
#include "config/configuration_error.h"
#include "messages/message_table.h"
#include "platform/platform.h"
#include "playlist/entry_forms.h"
#include "run/folders.h"
#include "run/run_state.h"
#include "text/text.h"

namespace {

constexpr const char* kDefaultCommandLine = "\"$PLAYLIST_\"";
constexpr const char* kForbiddenExtensionCharacters = ".*|\\:/<>?\"";

// A problem found in the section: the message number and the text that
// follows the message (only message 10 has one).
struct ProfileProblem {
  int message = 0;
  std::string extra;
};

// A player setting read as a decimal number and rounded down. Nothing when
// the result lies outside [low, high].
std::optional<int> readFlooredInteger(std::string_view value, int low, int high) {
  double number = std::floor(readDecimal(value));
  if (!(number >= low && number <= high)) return std::nullopt;
  return static_cast<int>(number);
}

// Sets a whole-number setting; message `problem` when the value is out of
// range.
std::optional<ProfileProblem> setFlooredInteger(int& field, std::string_view value, int low,
                                                int high, int problem) {
  std::optional<int> number = readFlooredInteger(value, low, high);
  if (!number) return ProfileProblem{problem, {}};
  field = *number;
  return std::nullopt;
}

std::string filterFromValue(std::string_view value, const CodePage& codePage) {
  std::string filter = upperCase(replaceAll(value, " ", ""), codePage);
  if (filter.empty() || filter.back() != ';') filter.push_back(';');
  return filter;
}

// The file a PLAYER setting names, before the system checks it. A full path
// stands as it is. Any other path names a file below the program folder
// (where Windows looks for a program first), never in the folder the file
// manager happens to show: the file that is checked is then the file that
// is started. A path from the root of a drive ("\\Players\\x.exe") is taken
// on the program folder's drive. Where the separator is "/", a bare name is
// left to the search path.
std::string playerFileSetting(const std::string& path, const RunState& run) {
  const char separator = run.host.separator;
  if (path.empty() || isFullPath(path, separator)) return path;
  if (separator == '/' && path.find('/') == std::string::npos) return path;
  const std::string& folder = run.folders.program;
  if (separator == '\\' && (path[0] == '\\' || path[0] == '/')) {
    const bool drive = folder.size() >= 2 && folder[1] == ':';
    return drive ? folder.substr(0, 2) + path : path;
  }
  return folder + path;
}

// Applies one key line to the profile; a problem ends the loading at once.
std::optional<ProfileProblem> applyProfileKey(RunState& run, PlayerProfile& profile,
                                              const KeyLine& line) {
  const std::string& key = line.key;
  const std::string& value = line.value;
  if (key == "PLAYER") {
    if (value.find("%TOTAL COMMANDER%") != std::string::npos && run.folders.totalCommander.empty())
      return ProfileProblem{28, {}};
    std::string path = playerFileSetting(expandFolderPlaceholders(run.folders, value), run);
    std::optional<std::string> program = run.platform.findProgram(path);
    if (!program) return ProfileProblem{10, "\r\n\r\n" + path + "   "};
    profile.playerPath = *program;
  } else if (key == "EXTENSION") {
    if (value.find_first_of(kForbiddenExtensionCharacters) != std::string::npos)
      return ProfileProblem{11, {}};
    profile.playlistExtension = value;
  } else if (key == "FILTER") {
    profile.filter = filterFromValue(value, run.codePage);
  } else if (key == "WINDOWSTATE") {
    return setFlooredInteger(profile.windowState, value, 0, 6, 12);
  } else if (key == "FIRSTLINE") {
    profile.firstLine = value;
  } else if (key == "CODELINE") {
    profile.codeLine = value;
  } else if (key == "ENDLINE") {
    profile.endLine = value;
  } else if (key == "RETRIEVEREGEXP") {
    profile.retrieveRegexp = value;
  } else if (key == "RETRIEVEREGEXLEFT") {
    profile.retrieveRegexLeft = value;
  } else if (key == "RETRIEVEREGEXRIGHT") {
    profile.retrieveRegexRight = value;
  } else if (key == "COMMANDLINE") {
    profile.commandLine = value;
  } else if (key == "WRITINGMODE") {
    return setFlooredInteger(profile.writingMode, value, 0, 2, 13);
  } else if (key == "APPENDPOSITION" || key == "ADDPOSITION") {
    return setFlooredInteger(profile.appendPosition, value, 0, 1, 20);
  } else if (key == "UNICODE") {
    return setFlooredInteger(profile.unicodeMode, value, 0, 3, 5);
  } else if (key == "ESCAPE") {
    return setFlooredInteger(profile.escapeMode, value, 0, 1, kMessageBadEscape);
  }
  return std::nullopt;
}

std::optional<ProfileProblem> readProfile(RunState& run, PlayerProfile& profile) {
  std::optional<std::vector<std::string>> section =
      readSection(run.configurationLines, run.runMode, run.codePage);
  if (!section) return ProfileProblem{14, {}};
  for (const std::string& line : *section) {
    std::optional<KeyLine> keyLine = splitKeyLine(line);
    if (!keyLine) continue;
    if (std::optional<ProfileProblem> problem = applyProfileKey(run, profile, *keyLine))
      return problem;
  }
  if (profile.playerPath.empty()) return ProfileProblem{15, {}};
  if (profile.playlistExtension.empty()) return ProfileProblem{16, {}};
  if (profile.codeLine.empty()) return ProfileProblem{17, {}};
  return std::nullopt;
}

}  // namespace

bool loadPlayerProfile(RunState& run) {
  PlayerProfile profile;
  if (std::optional<ProfileProblem> problem = readProfile(run, profile)) {
    std::string text =
        messageText(run.messages, problem->message, {{"[^CHOSENPLAYER^]", run.runMode}}) +
        problem->extra;
    reportConfigurationError(run, text, kProgramTitle);
    return false;
  }
  if (profile.commandLine.empty()) profile.commandLine = kDefaultCommandLine;
  // A playlist in UTF-16 or UTF-8 with a byte-order mark is always written
  // anew. UTF-8 without the mark keeps the writing mode: such a playlist is
  // read back as UTF-8, without loss.
  if (profile.unicodeMode == 1 || profile.unicodeMode == 2) profile.writingMode = 0;
  run.profile = std::move(profile);
  return true;
}
