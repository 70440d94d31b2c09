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

// Sets a mode from its number, 0 to the number of `last`; message `problem`
// when the value is out of that range.
template <typename Mode>
std::optional<ProfileProblem> setMode(Mode& field, std::string_view value, Mode last,
                                      int problem) {
  std::optional<int> number = readFlooredInteger(value, 0, static_cast<int>(last));
  if (!number) return ProfileProblem{problem, {}};
  field = static_cast<Mode>(*number);
  return std::nullopt;
}

// The keys whose values the profile takes as they are.
struct TextKey {
  const char* key;
  std::string PlayerProfile::*field;
};
const TextKey kTextKeys[] = {
    {"FIRSTLINE", &PlayerProfile::firstLine},
    {"CODELINE", &PlayerProfile::codeLine},
    {"ENDLINE", &PlayerProfile::endLine},
    {"RETRIEVEREGEXP", &PlayerProfile::retrieveRegexp},
    {"RETRIEVEREGEXLEFT", &PlayerProfile::retrieveRegexLeft},
    {"RETRIEVEREGEXRIGHT", &PlayerProfile::retrieveRegexRight},
    {"COMMANDLINE", &PlayerProfile::commandLine},
};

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
    return setMode(profile.windowState, value, WindowState::Minimize, 12);
  } else if (key == "WRITINGMODE") {
    return setMode(profile.writingMode, value, WritingMode::Ask, 13);
  } else if (key == "APPENDPOSITION" || key == "ADDPOSITION") {
    return setMode(profile.appendPosition, value, AppendPosition::BeforeOld, 20);
  } else if (key == "UNICODE") {
    return setMode(profile.encoding, value, PlaylistEncoding::Utf8, 5);
  } else if (key == "ESCAPE") {
    return setMode(profile.escapeMode, value, EscapeMode::Xml, kMessageBadEscape);
  } else {
    for (const TextKey& text : kTextKeys)
      if (key == text.key) profile.*text.field = value;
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
        messageText(messageTable(run), problem->message, {{"[^CHOSENPLAYER^]", run.runMode}}) +
        problem->extra;
    reportConfigurationError(run, text, kProgramTitle);
    return false;
  }
  if (profile.commandLine.empty()) profile.commandLine = kDefaultCommandLine;
  // A playlist in UTF-16 or UTF-8 with a byte-order mark is always written
  // anew. UTF-8 without the mark keeps the writing mode: such a playlist is
  // read back as UTF-8, without loss.
  const PlaylistEncoding encoding = profile.encoding;
  if (encoding == PlaylistEncoding::Utf16 || encoding == PlaylistEncoding::Utf8Mark)
    profile.writingMode = WritingMode::New;
  run.profile = std::move(profile);
  return true;
}
