#include "playlist/playlist_writer.h"

#include <optional>
#include <utility>

#include "dialogs/writing_mode_question.h"
#include "platform/platform.h"
#include "playlist/line_templates.h"
#include "playlist/player_profile.h"
#include "playlist/read_back.h"
#include "run/run_state.h"
#include "text/text.h"
#include "text/utf8.h"

namespace {

void appendLine(std::string& content, const std::string& line) {
  content.append(line);
  content.append(kLineBreak);
}

bool isAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Whether the code page holds the text exactly.
bool fitsCodePage(Platform& platform, std::string_view text) {
  if (isAscii(text)) return true;
  bool exact = true;
  platform.ansiFromUtf8(text, &exact);
  return exact;
}

// The text of a playlist is encoded and handed to the platform in pieces of
// about this many bytes, each ending with a line.
constexpr size_t kPieceSize = 1 << 16;

void handOn(PlaylistLines& lines) {
  if (lines.text.empty()) return;
  std::string encoded;
  lines.sink(encodedPlaylistText(lines.platform, lines.profile.encoding, lines.text, encoded));
  lines.text.clear();
}

}  // namespace

bool linesNeedTotalAtOnce(const PlayerProfile& profile) {
  constexpr std::string_view kTotal = "$NUMBEROFFILES_";
  return profile.firstLine.find(kTotal) != std::string::npos ||
         profile.codeLine.find(kTotal) != std::string::npos;
}

PlaylistLines startPlaylistLines(Platform& platform, const PlayerProfile& profile, char separator,
                                 const ContentSink& sink, std::optional<size_t> total) {
  PlaylistLines lines{platform, profile, sink,
                      CodeLineStyle{profile.escapeMode == EscapeMode::Xml, separator},
                      codeLineParts(profile.codeLine),
                      total,
                      total ? decimal(static_cast<long long>(*total)) : std::string(),
                      std::string()};
  const std::string_view mark = playlistByteOrderMark(profile.encoding);
  if (!mark.empty()) sink(mark);
  if (!profile.firstLine.empty())
    appendLine(lines.text, outerLineText(profile.firstLine, total.value_or(0)));
  return lines;
}

bool addPlaylistLine(PlaylistLines& lines, EntryText entry) {
  const std::optional<size_t> total = lines.total;
  const size_t counter = lines.count + 1;
  lines.style.verbatim = entry.verbatim;
  if (lines.parts.exact && entry.text.find('$') == std::string_view::npos) {
    appendCodeLine(lines.text, lines.parts, entry.text, counter, lines.totalText, lines.style);
  } else {
    const std::string& codeLine = lines.profile.codeLine;
    std::string line = codeLineText(codeLine, entry.text, counter, total.value_or(0), lines.style);
    // Two numbers of entries give the same line only where it writes none.
    if (!total && line != codeLineText(codeLine, entry.text, counter, 1, lines.style))
      return false;
    lines.text.append(line);
  }
  lines.text.append(kLineBreak);
  lines.count = counter;
  if (lines.text.size() >= kPieceSize) handOn(lines);
  return true;
}

void finishPlaylistLines(PlaylistLines& lines) {
  const std::string& endLine = lines.profile.endLine;
  if (!endLine.empty()) appendLine(lines.text, outerLineText(endLine, lines.count));
  handOn(lines);
}

void writePlaylistContent(Platform& platform, const PlayerProfile& profile, size_t total,
                          const std::function<EntryText(size_t, std::string&)>& entry,
                          char separator, const ContentSink& sink) {
  PlaylistLines lines = startPlaylistLines(platform, profile, separator, sink, total);
  std::string scratch;
  for (size_t i = 0; i < total; ++i) addPlaylistLine(lines, entry(i, scratch));
  finishPlaylistLines(lines);
}

std::string playlistContent(Platform& platform, const PlayerProfile& profile,
                            const std::vector<const std::string*>& entries, char separator) {
  std::string content;
  writePlaylistContent(
      platform, profile, entries.size(),
      [&entries](size_t i, std::string&) { return EntryText{*entries[i]}; }, separator,
      [&content](std::string_view piece) { content.append(piece); });
  return content;
}

std::optional<std::string> fitEntry(Platform& platform, PlaylistEncoding encoding,
                                    bool writesPaths, EntryText entry, PlaylistFit& fit) {
  const auto [text, verbatim] = entry;
  // Where the lines write the paths as text, a path they cannot hold
  // names no file; a name (a title) they mend goes untold.
  const bool noLine =
      holdsLineBreak(text) || (encoding == PlaylistEncoding::Utf16 && !isValidUtf8(text));
  if (noLine) {
    if (writesPaths && fit.unwritable++ == 0) fit.firstUnwritable = std::string(text);
    return std::nullopt;
  }
  if (encoding != PlaylistEncoding::Ansi || fitsCodePage(platform, text)) return std::nullopt;
  std::optional<std::string> shortForm =
      verbatim ? std::nullopt : platform.shortPath(std::string(text));
  if (shortForm && fitsCodePage(platform, *shortForm)) return shortForm;
  if (fit.untrue++ == 0) fit.firstUntrue = std::string(text);
  return std::nullopt;
}

bool codeLineWritesPaths(const PlayerProfile& profile) {
  return profile.codeLine.find("$FULLFILENAME_") != std::string::npos;
}

bool codeLineWritesNames(const PlayerProfile& profile) {
  return codeLineWritesPaths(profile) || profile.codeLine.find("$FILENAME_") != std::string::npos;
}

PlaylistFit fitEntriesToPlaylist(Platform& platform, PlaylistEncoding encoding, bool writesPaths,
                                 PlaylistEntries& entries) {
  PlaylistFit fit;
  std::string scratch;
  const size_t fileCount = entries.files ? entries.files->size() : 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::optional<std::string> shortForm =
        fitEntry(platform, encoding, writesPaths, entries.at(i, scratch), fit);
    if (!shortForm) continue;
    entries.texts.push_back({std::move(*shortForm), false});
    entries.spellOutOrder();
    entries.order[i] = static_cast<uint32_t>(fileCount + entries.texts.size() - 1);
  }
  return fit;
}

bool writePlaylist(RunState& run) {
  const PlayerProfile& profile = run.profile;
  const std::string path = playlistPath(run);

  std::vector<RetainedEntry> retained;
  if (profile.writingMode == WritingMode::Add) {
    // The whole old file is read before anything is written to the same
    // path, decoded by its byte-order mark or its bytes (UTF-16, UTF-8, or
    // the code page), so that its entries come back as they were.
    std::optional<std::string> oldText = run.platform.readTextFile(path);
    if (!oldText && run.platform.fileExists(path)) {
      // It is there but cannot be read: a new file would lose its entries.
      // It is left as it is, the user is told, and the player starts.
      run.shortfalls.oldPlaylistUnread = true;
      return true;
    }
    std::optional<std::vector<std::string>> readBack =
        readBackPlaylist(run, oldText.value_or(std::string()), profile.retrieveRegexp,
                         profile.retrieveRegexLeft,
                         profile.retrieveRegexRight);
    if (!readBack) return false;
    // Entries go back to the plain paths that the variables started from;
    // an entry that names no file of this machine keeps its text.
    const bool fileUris = profile.codeLine.find("$FILEURI_") != std::string::npos;
    const bool xmlEscaped = profile.escapeMode == EscapeMode::Xml;
    retained.reserve(readBack->size());
    for (std::string& cut : *readBack)
      retained.push_back(retainedEntry(std::move(cut), xmlEscaped, fileUris, run.host.separator));
  }

  PlaylistEntries entries = mergeEntries(run.fileSet, std::move(retained), profile.appendPosition);
  // Names the lines cannot hold as they are, where the code line writes
  // names at all (a file URI holds every name).
  PlaylistFit fit;
  if (codeLineWritesNames(profile))
    fit = fitEntriesToPlaylist(run.platform, profile.encoding, codeLineWritesPaths(profile),
                               entries);
  if (run.options.shuffle == OrderChoice::Shuffled) {
    ShuffleRandom random = seedShuffle(run.platform.timeOfDay());
    entries.spellOutOrder();
    shuffleEntries(entries.order, random);
  }
  // One write of the whole content, made and handed over piece by piece:
  // the platform replaces the old file only once the new one is complete, so
  // a failed write leaves the old playlist intact. A failure is told before
  // the player starts (it still starts).
  const bool written = run.platform.writeFileInPieces(path, [&](const ContentSink& sink) {
    writePlaylistContent(
        run.platform, profile, entries.size(),
        [&entries](size_t i, std::string& scratch) { return entries.at(i, scratch); },
        run.host.separator, sink);
    return true;
  });
  recordPlaylistWrite(run, written, std::move(fit));
  return true;
}

void recordPlaylistWrite(RunState& run, bool written, PlaylistFit fit) {
  run.shortfalls.playlistNotWritten = !written;
  run.shortfalls.untrueEntries = fit.untrue;
  run.shortfalls.firstUntrueEntry = std::move(fit.firstUntrue);
  run.shortfalls.unwritableEntries = fit.unwritable;
  run.shortfalls.firstUnwritableEntry = std::move(fit.firstUnwritable);
}
