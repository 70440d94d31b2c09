// The entries of a playlist and their order: the new files, the entries
// kept from the old playlist before or after them, and the shuffle.
#ifndef VANTOREL_PLAYLIST_PLAYLIST_ENTRIES_H_
#define VANTOREL_PLAYLIST_PLAYLIST_ENTRIES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "playlist/player_profile.h"
#include "selection/file_set.h"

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
// files alone; else the retained entries first (the new files after the old
// ones) or the new files first (before them).
PlaylistEntries mergeEntries(const FileSet& newFiles, std::vector<RetainedEntry> retained,
                             AppendPosition appendPosition);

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

#endif  // VANTOREL_PLAYLIST_PLAYLIST_ENTRIES_H_
