// The start of the chosen player on the new playlist.
#ifndef VANTOREL_PLAYLIST_PLAYER_LAUNCH_H_
#define VANTOREL_PLAYLIST_PLAYER_LAUNCH_H_

#include <string>

struct RunState;

// The command line: the quoted player path, a space, and the profile's
// arguments with "$PLAYLIST_" and the folder placeholders expanded.
std::string playerCommandLine(const RunState& run, const std::string& playlistPath);

// Starts the player without waiting for it; a failure goes unreported.
void launchPlayer(RunState& run, const std::string& playlistPath);

#endif  // VANTOREL_PLAYLIST_PLAYER_LAUNCH_H_
