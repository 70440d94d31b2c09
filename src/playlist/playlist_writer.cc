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

}  // namespace

void writePlaylistContent(Platform& platform, const PlayerProfile& profile, size_t total,
                          const std::function<EntryText(size_t, std::string&)>& entry,
                          char separator, const ContentSink& sink) {
  CodeLineStyle style{profile.escapeMode == EscapeMode::Xml, separator};
  const PlaylistEncoding encoding = profile.encoding;
  const std::string_view mark = playlistByteOrderMark(encoding);
  if (!mark.empty()) sink(mark);
  std::string text;
  auto handOn = [&] {
    if (text.empty()) return;
    sink(encodePlaylistText(platform, encoding, text));
    text.clear();
  };
  if (!profile.firstLine.empty()) appendLine(text, outerLineText(profile.firstLine, total));
  const CodeLineParts parts = codeLineParts(profile.codeLine);
  const std::string totalText = decimal(static_cast<long long>(total));
  std::string scratch;
  for (size_t i = 0; i < total; ++i) {
    const auto [path, verbatim] = entry(i, scratch);
    style.verbatim = verbatim;
    if (parts.exact && path.find('$') == std::string_view::npos)
      appendCodeLine(text, parts, path, i + 1, totalText, style);
    else
      text.append(codeLineText(profile.codeLine, path, i + 1, total, style));
    text.append(kLineBreak);
    if (text.size() >= kPieceSize) handOn();
  }
  if (!profile.endLine.empty()) appendLine(text, outerLineText(profile.endLine, total));
  handOn();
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

PlaylistFit fitEntriesToPlaylist(Platform& platform, PlaylistEncoding encoding, bool writesPaths,
                                 PlaylistEntries& entries) {
  PlaylistFit fit;
  std::string scratch;
  const size_t fileCount = entries.files ? entries.files->size() : 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto [entry, verbatim] = entries.at(i, scratch);
    // Where the lines write the paths as text, a path they cannot hold
    // names no file; a name (a title) they mend goes untold.
    const bool noLine = entry.find_first_of("\r\n") != std::string_view::npos ||
                        (encoding == PlaylistEncoding::Utf16 && !isValidUtf8(entry));
    if (noLine) {
      if (writesPaths && fit.unwritable++ == 0) fit.firstUnwritable = std::string(entry);
      continue;
    }
    if (encoding != PlaylistEncoding::Ansi || fitsCodePage(platform, entry)) continue;
    std::optional<std::string> shortForm =
        verbatim ? std::nullopt : platform.shortPath(std::string(entry));
    if (shortForm && fitsCodePage(platform, *shortForm)) {
      entries.texts.push_back({std::move(*shortForm), false});
      entries.order[i] = static_cast<uint32_t>(fileCount + entries.texts.size() - 1);
      continue;
    }
    if (fit.untrue++ == 0) fit.firstUntrue = std::string(entry);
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
  const bool writesPaths = profile.codeLine.find("$FULLFILENAME_") != std::string::npos;
  const bool writesNames =
      writesPaths || profile.codeLine.find("$FILENAME_") != std::string::npos;
  if (writesNames)
    fit = fitEntriesToPlaylist(run.platform, profile.encoding, writesPaths, entries);
  if (run.options.shuffle == OrderChoice::Shuffled) {
    ShuffleRandom random = seedShuffle(run.platform.timeOfDay());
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
  });
  run.shortfalls.playlistNotWritten = !written;
  run.shortfalls.untrueEntries = fit.untrue;
  run.shortfalls.firstUntrueEntry = std::move(fit.firstUntrue);
  run.shortfalls.unwritableEntries = fit.unwritable;
  run.shortfalls.firstUnwritableEntry = std::move(fit.firstUnwritable);
  return true;
}
