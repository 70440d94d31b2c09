// The playlist file, built from the player's line templates.
#ifndef VANTOREL_PLAYLIST_PLAYLIST_WRITER_H_
#define VANTOREL_PLAYLIST_PLAYLIST_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "selection/file_set.h"

struct PlayerProfile;
struct RunState;

// The text after the last separator ("\" on Windows) of an entry; the whole
// entry when it has none, empty when it ends with one.
std::string_view fileNamePart(std::string_view entry, char separator = '\\');

// The first or last line template with "$NUMBEROFFILES_", "$TAB_" and
// "$CRLF_" replaced, in this order.
std::string outerLineText(std::string_view lineTemplate, size_t total);
// The code line for the entry at position `counter` (1 to total), with
// "$FULLFILENAME_", "$FILENAME_", "$FILEURI_", "$COUNTER_", "$NUMBEROFFILES_",
// "$CRLF_" and "$TAB_" replaced, in this order.
struct CodeLineStyle {
  bool xmlEscape = false;  // the values of the file-name variables escaped for XML
  char separator = '\\';  // between the names of a path
  // The entry is the text of an old entry that names no file of this
  // machine: $FULLFILENAME_ and $FILEURI_ give it as it stands, $FILENAME_
  // its part after the last "/" or separator, neither escaped nor made a URI.
  bool verbatim = false;
};
std::string codeLineText(std::string_view lineTemplate, std::string_view entry, size_t counter,
                         size_t total, const CodeLineStyle& style = {});

// An entry as the lines take it: a path, or (verbatim) the text of an old
// entry that names no file of this machine, written as it stood.
struct EntryText {
  std::string_view text;
  bool verbatim = false;
};

// An entry of the old playlist, kept when adding: the path it names, or its
// own text where it names none (a web address or any other URI, a file URI
// that reads as no path of this machine, a relative name), so that it comes
// out byte for byte as it was.
struct RetainedEntry {
  std::string text;
  bool verbatim = false;
};

// The retained entry for a text cut from an old playlist line: escapes for
// XML undone (xmlEscaped), a "file:" URI read as its path where the lines
// write file URIs (fileUris); a full path of this machine is a path, and
// anything else keeps the text as it was cut.
RetainedEntry retainedEntry(std::string cut, bool xmlEscaped, bool fileUris, char separator);

// The entries of a playlist in the order written, each a number: the files
// of the run's file set come first, then the writer's own texts (the
// retained entries, the short paths that stand for files).
struct PlaylistEntries {
  const FileSet* files = nullptr;
  std::vector<RetainedEntry> texts;
  std::vector<uint32_t> order;

  size_t size() const { return order.size(); }
  // The entry at position i; its text may be put together in scratch.
  EntryText at(size_t i, std::string& scratch) const;
};

// The playlist entries in merge order: without retained entries the new
// files alone; else the retained entries first (appendPosition 0) or the new
// files first (appendPosition 1).
PlaylistEntries mergeEntries(const FileSet& newFiles, std::vector<RetainedEntry> retained,
                             int appendPosition);

// The shuffle's pseudo-random generator (splitmix64).
struct ShuffleRandom {
  uint64_t state = 0;
};
ShuffleRandom seedShuffle(uint32_t clock);
// A position from 0 to count - 1, every one equally likely (count > 0).
size_t drawPosition(ShuffleRandom& random, size_t count);
// Exchanges every position, in increasing order, with a position drawn from
// the whole list (unless it draws itself).
template <typename Entry>
void shuffleEntries(std::vector<Entry>& entries, ShuffleRandom& random) {
  const size_t total = entries.size();
  for (size_t i = 0; i < total; ++i) {
    size_t j = drawPosition(random, total);
    if (j != i) std::swap(entries[i], entries[j]);
  }
}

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

// Entries that the playlist cannot hold as they are, where its lines write
// names as they are ($FULLFILENAME_, $FILENAME_). In an ANSI playlist a name
// that the code page cannot spell is replaced by its short 8.3 path where
// that fits the code page; the others are counted as untrue. A name with a
// line break (only Linux names can hold one) would split its line and give
// the player a wrong entry: the break becomes "?" and the entry is counted
// as unwritable, as is a name that is no UTF-8 in a UTF-16 playlist (its
// bytes have no characters there). Replacements are added to the entries'
// texts; the first entry of each count is kept as it was.
struct PlaylistFit {
  size_t untrue = 0;
  std::string firstUntrue;
  size_t unwritable = 0;
  std::string firstUnwritable;
};
PlaylistFit fitEntriesToPlaylist(Platform& platform, int unicodeMode, PlaylistEntries& entries);

// Writes the playlist (reading back the old entries in writing mode 1). False
// when the run ended because an old entry could not be read back.
[[nodiscard]] bool writePlaylist(RunState& run);

#endif  // VANTOREL_PLAYLIST_PLAYLIST_WRITER_H_
