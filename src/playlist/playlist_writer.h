// The playlist file: the old entries read back when adding, the entries
// fitted to the playlist's encoding, and the whole content made from the
// line templates and written in one safe replace.
#ifndef VANTOREL_PLAYLIST_PLAYLIST_WRITER_H_
#define VANTOREL_PLAYLIST_PLAYLIST_WRITER_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "playlist/line_templates.h"
#include "playlist/playlist_encoding.h"
#include "playlist/playlist_entries.h"

struct PlayerProfile;
struct RunState;

// The whole file: the byte-order mark of the profile's encoding, the first
// line, one code line per entry, the last line, each ended by CR LF and
// encoded as the profile asks.
std::string playlistContent(Platform& platform, const PlayerProfile& profile,
                            const std::vector<const std::string*>& entries,
                            char separator = '\\');
// The same bytes handed to the sink in pieces, the first of them the
// byte-order mark, each of the others whole lines; entry(i, scratch) gives
// the entry at position i (from 0 to total - 1), whose text it may put
// together in scratch.
void writePlaylistContent(Platform& platform, const PlayerProfile& profile, size_t total,
                          const std::function<EntryText(size_t, std::string&)>& entry,
                          char separator, const ContentSink& sink);

// The lines of a playlist made entry by entry and handed to a sink: the
// byte-order mark first, then pieces of whole lines. The number of entries
// may be unknown until the last line, as long as the lines before it do not
// write it (linesNeedTotalAtOnce).
struct PlaylistLines {
  Platform& platform;
  const PlayerProfile& profile;
  const ContentSink& sink;
  CodeLineStyle style;
  CodeLineParts parts;
  std::optional<size_t> total;  // the number of entries, where known from the start
  std::string totalText;        // and as a decimal
  std::string text;             // lines not handed on yet
  size_t count = 0;             // code lines so far
};
// Whether the first line or the code line template writes the number of
// entries, which must then be known from the start.
bool linesNeedTotalAtOnce(const PlayerProfile& profile);
// Hands on the byte-order mark and the first line; total is the number of
// entries where it is known.
PlaylistLines startPlaylistLines(Platform& platform, const PlayerProfile& profile, char separator,
                                 const ContentSink& sink, std::optional<size_t> total);
// Adds the code line of the next entry. Where the number of entries is not
// known yet, false when the line would write it (an entry's text may make a
// variable of it), and nothing is added.
bool addPlaylistLine(PlaylistLines& lines, EntryText entry);
// Adds the last line, whose number of entries is the code lines added, and
// hands on the rest.
void finishPlaylistLines(PlaylistLines& lines);

// Entries that the playlist cannot hold as they are, where its lines write
// names as they are ($FULLFILENAME_, $FILENAME_). In an ANSI playlist a name
// that the code page cannot spell is replaced by its short 8.3 path where
// that fits the code page (added to the entries' texts); the others are
// counted as untrue. A name with a line break (only Linux names can hold
// one) would split its line: the lines write each break as "?" (a file URI
// keeps the name exact). Where the lines write the path itself
// (writesPaths), such an entry is counted as unwritable, as is a name that
// is no UTF-8 in a UTF-16 playlist (its bytes have no characters there).
// The first entry of each count is kept.
struct PlaylistFit {
  size_t untrue = 0;
  std::string firstUntrue;
  size_t unwritable = 0;
  std::string firstUnwritable;
};
// Fits one entry: the short path that stands for it, if any; an entry the
// playlist cannot hold is counted in fit.
std::optional<std::string> fitEntry(Platform& platform, PlaylistEncoding encoding,
                                    bool writesPaths, EntryText entry, PlaylistFit& fit);
// Whether the code line writes names, as a path or the name alone, which
// the entries must then be fitted to (a file URI holds every name); and
// whether it writes the paths themselves.
bool codeLineWritesNames(const PlayerProfile& profile);
bool codeLineWritesPaths(const PlayerProfile& profile);
PlaylistFit fitEntriesToPlaylist(Platform& platform, PlaylistEncoding encoding, bool writesPaths,
                                 PlaylistEntries& entries);

// Records in the run's shortfalls how the write of the playlist went and
// what fitting its entries found.
void recordPlaylistWrite(RunState& run, bool written, PlaylistFit fit);

// Writes the playlist (reading back the old entries when adding). False
// when the run ended because an old entry could not be read back.
[[nodiscard]] bool writePlaylist(RunState& run);

#endif  // VANTOREL_PLAYLIST_PLAYLIST_WRITER_H_
