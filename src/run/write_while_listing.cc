#include "run/write_while_listing.h"

#include <optional>
#include <string_view>

#include "dialogs/writing_mode_question.h"
#include "platform/platform.h"
#include "playlist/playlist_writer.h"
#include "run/run_state.h"
#include "selection/selected_files.h"

namespace {

// Whether text may begin with prefix, letters compared without case. Bytes
// beyond ASCII that differ are taken as possibly the same letter: the answer
// errs towards yes.
bool mayBeginWith(std::string_view text, std::string_view prefix) {
  if (prefix.empty() || prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const unsigned char a = static_cast<unsigned char>(text[i]);
    const unsigned char b = static_cast<unsigned char>(prefix[i]);
    if (a == b || a >= 0x80 || b >= 0x80) continue;
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(a) != lower(b)) return false;
  }
  return true;
}

}  // namespace

bool canWriteWhileListing(RunState& run, const std::vector<std::string>& pending) {
  const PlayerProfile& profile = run.profile;
  if (run.options.shuffle == OrderChoice::Shuffled || linesNeedTotalAtOnce(profile)) return false;
  const std::string path = playlistPath(run);
  if (profile.writingMode != WritingMode::New && run.platform.fileExists(path)) return false;
  for (const std::string& entry : pending)
    if (mayBeginWith(path, entry)) return false;
  return true;
}

ListingWrite writeWhileListing(RunState& run, const std::vector<std::string>& pending,
                               const std::string& filter, bool acceptEverything) {
  Platform& platform = run.platform;
  const PlayerProfile& profile = run.profile;
  const std::string path = playlistPath(run);
  const bool writesNames = codeLineWritesNames(profile);
  const bool writesPaths = codeLineWritesPaths(profile);
  std::optional<ListingWrite> outcome;
  PlaylistFit fit;
  const bool written = platform.writeFileInPieces(path, [&](const ContentSink& sink) {
    PlaylistLines lines = startPlaylistLines(platform, profile, run.host.separator, sink, {});
    bool needsTotal = false;
    const size_t taken = takeSelectedFiles(
        run, pending, filter, acceptEverything, {},
        [&](std::string_view file, size_t) {
          if (needsTotal) return;
          EntryText entry{file};
          std::optional<std::string> shortForm;
          if (writesNames)
            shortForm = fitEntry(platform, profile.encoding, writesPaths, entry, fit);
          if (shortForm) entry.text = *shortForm;
          needsTotal = !addPlaylistLine(lines, entry);
        });
    if (taken == 0) {
      outcome = ListingWrite::NoFiles;
      return false;
    }
    // The playlist may have appeared while the folders were listed.
    if (needsTotal || (profile.writingMode != WritingMode::New && platform.fileExists(path))) {
      outcome = ListingWrite::Redo;
      return false;
    }
    // An old playlist is made writable and then replaced; no question is
    // left to ask.
    if (!settleWritingMode(run)) {
      outcome = ListingWrite::Redo;
      return false;
    }
    finishPlaylistLines(lines);
    outcome = ListingWrite::Written;
    return true;
  });
  if (!outcome) return ListingWrite::Redo;  // the write could not begin
  if (*outcome == ListingWrite::NoFiles) tellNoFiles(run, filter);
  if (*outcome != ListingWrite::Written) return *outcome;
  recordPlaylistWrite(run, written, std::move(fit));
  return ListingWrite::Written;
}
