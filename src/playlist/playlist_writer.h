// The playlist file, built from the player's line templates.
#ifndef VANTOREL_PLAYLIST_PLAYLIST_WRITER_H_
#define VANTOREL_PLAYLIST_PLAYLIST_WRITER_H_

struct RunState;

// Writes the playlist (reading back the old entries in writing mode 1). False
// when the run ended because an old entry could not be read back.
[[nodiscard]] bool writePlaylist(RunState& run);

#endif  // VANTOREL_PLAYLIST_PLAYLIST_WRITER_H_
