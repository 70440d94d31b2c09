// A playlist written while the selected folders are listed: each file goes
// into it as it is found, so that a selection of hundreds of thousands of
// files is never held whole. This needs a playlist whose lines are known as
// the files come: a new file (no old entries to add to, no question to ask),
// in the order listed, whose lines before the last do not write the number
// of files.
#ifndef VANTOREL_RUN_WRITE_WHILE_LISTING_H_
#define VANTOREL_RUN_WRITE_WHILE_LISTING_H_

#include <string>
#include <vector>

struct RunState;

// Whether the run's playlist can be written while listing: besides the
// lines, the playlist must not lie below a selected entry, or the listing
// could meet the file being written.
bool canWriteWhileListing(RunState& run, const std::vector<std::string>& pending);

enum class ListingWrite {
  Written,  // the playlist is written, or its write failed (a shortfall)
  NoFiles,  // no file passed the filter: the run ended (message 22)
  Redo,     // nothing written after all: list and write the usual way
};

// Lists the pending entries as takeSelectedFiles does, writing the playlist
// at the same time, then makes it the playlist as settleWritingMode and
// writePlaylist would have (their shortfalls included). Redo where an
// entry's line turned out to need the number of files, the playlist
// appeared meanwhile where it would have to be asked about, or the write
// could not even begin.
ListingWrite writeWhileListing(RunState& run, const std::vector<std::string>& pending,
                               const std::string& filter, bool acceptEverything);

#endif  // VANTOREL_RUN_WRITE_WHILE_LISTING_H_
