// The settings of the chosen player, read from its section of the main
// configuration file and checked.
#ifndef VANTOREL_PLAYLIST_PLAYER_PROFILE_H_
#define VANTOREL_PLAYLIST_PLAYER_PROFILE_H_

#include <string>

#include "playlist/playlist_encoding.h"

struct RunState;

// The section's modes, numbered as their keys write them.

// WRITINGMODE: a new playlist, the new files added to the old one, or the
// user asked which.
enum class WritingMode : int { New = 0, Add = 1, Ask = 2 };
// APPENDPOSITION (or ADDPOSITION): where the new files go when adding.
enum class AppendPosition : int { AfterOld = 0, BeforeOld = 1 };
// ESCAPE: the values of the file-name variables as they are, or escaped for
// XML.
enum class EscapeMode : int { None = 0, Xml = 1 };
// WINDOWSTATE: how the player's window shows, by the system's show states
// (Windows' SW_ values 0 to 6).
enum class WindowState : int {
  Hide = 0,
  Normal = 1,
  ShowMinimized = 2,
  Maximized = 3,
  NoActivate = 4,
  Show = 5,
  Minimize = 6,
};

// The system's value of a window state, as Platform::startProcess takes it.
constexpr int showStateValue(WindowState state) { return static_cast<int>(state); }

struct PlayerProfile {
  std::string playerPath;
  std::string playlistExtension;
  std::string filter;
  WindowState windowState = WindowState::Normal;
  std::string firstLine;
  std::string codeLine;
  std::string endLine;
  std::string retrieveRegexp;
  std::string retrieveRegexLeft;
  std::string retrieveRegexRight;
  std::string commandLine;
  WritingMode writingMode = WritingMode::New;
  AppendPosition appendPosition = AppendPosition::AfterOld;
  PlaylistEncoding encoding = PlaylistEncoding::Ansi;  // UNICODE
  EscapeMode escapeMode = EscapeMode::None;
};

// Loads the section of the player named by the run mode into run.profile.
// False when the run ended after a configuration error report.
[[nodiscard]] bool loadPlayerProfile(RunState& run);

#endif  // VANTOREL_PLAYLIST_PLAYER_PROFILE_H_
