#include "playlist/playlist_writer.h"

#include <limits>
#include <optional>
#include <utility>

#include "dialogs/writing_mode_question.h"
#include "messages/message_table.h"
#include "platform/platform.h"
#include "playlist/entry_forms.h"
#include "playlist/player_profile.h"
#include "playlist/playlist_encoding.h"
#include "playlist/read_back.h"
#include "run/run_state.h"
#include "text/text.h"
#include "text/utf8.h"

namespace {

constexpr std::string_view kLineBreak = "\r\n";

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

// A code line template taken apart once into its literal text and its
// variables. Filling in the parts gives the text of codeLineText's
// replacements one after the other, as long as nothing that they put in
// holds a "$" (which could begin a name that a later replacement finds): so
// exact is false for a template with a "$" that begins none of the variables,
// and a line whose entry holds a "$" goes through codeLineText.
struct CodeLineParts {
  enum class Kind { Text, FullFileName, FileName, FileUri, Counter, NumberOfFiles, CrLf, Tab };
  struct Part {
    Kind kind;
    std::string_view text;  // Text
  };
  std::vector<Part> parts;
  bool exact = true;
};

CodeLineParts codeLineParts(std::string_view lineTemplate) {
  using Kind = CodeLineParts::Kind;
  static const std::pair<std::string_view, Kind> kVariables[] = {
      {"$FULLFILENAME_", Kind::FullFileName}, {"$FILENAME_", Kind::FileName},
      {"$FILEURI_", Kind::FileUri},           {"$COUNTER_", Kind::Counter},
      {"$NUMBEROFFILES_", Kind::NumberOfFiles}, {"$CRLF_", Kind::CrLf},
      {"$TAB_", Kind::Tab}};
  CodeLineParts result;
  size_t literal = 0;
  size_t at = 0;
  while ((at = lineTemplate.find('$', at)) != std::string_view::npos) {
    const std::pair<std::string_view, Kind>* variable = nullptr;
    for (const auto& candidate : kVariables)
      if (lineTemplate.compare(at, candidate.first.size(), candidate.first) == 0)
        variable = &candidate;
    if (!variable) {
      result.exact = false;
      return result;
    }
    if (at > literal)
      result.parts.push_back({Kind::Text, lineTemplate.substr(literal, at - literal)});
    result.parts.push_back({variable->second, {}});
    at += variable->first.size();
    literal = at;
  }
  if (literal < lineTemplate.size())
    result.parts.push_back({Kind::Text, lineTemplate.substr(literal)});
  return result;
}

// The name part of a verbatim entry: after its last "/" (a URI's
// separator) or the system's separator.
std::string_view verbatimNamePart(std::string_view entry, char separator) {
  const size_t cut = entry.find_last_of(separator == '/' ? std::string_view("/")
                                                         : std::string_view("/\\"));
  return cut == std::string_view::npos ? entry : entry.substr(cut + 1);
}

// Appends the code line of an entry without "$" from the template's parts.
void appendCodeLine(std::string& out, const CodeLineParts& parts, std::string_view entry,
                    size_t counter, std::string_view total, const CodeLineStyle& style) {
  using Kind = CodeLineParts::Kind;
  for (const CodeLineParts::Part& part : parts.parts) {
    switch (part.kind) {
      case Kind::Text:
        out.append(part.text);
        break;
      case Kind::FullFileName:
        if (style.xmlEscape && !style.verbatim)
          out.append(xmlEscaped(entry));
        else
          out.append(entry);
        break;
      case Kind::FileName:
        if (style.verbatim)
          out.append(verbatimNamePart(entry, style.separator));
        else if (style.xmlEscape)
          out.append(xmlEscaped(fileNamePart(entry, style.separator)));
        else
          out.append(fileNamePart(entry, style.separator));
        break;
      case Kind::FileUri:
        if (style.verbatim)
          out.append(entry);
        else
          out.append(fileUri(entry, style.separator));
        break;
      case Kind::Counter:
        out.append(decimal(static_cast<long long>(counter)));
        break;
      case Kind::NumberOfFiles:
        out.append(total);
        break;
      case Kind::CrLf:
        out.append(kLineBreak);
        break;
      case Kind::Tab:
        out.push_back('\t');
        break;
    }
  }
}

// The next 64 random bits (splitmix64).
uint64_t nextRandom(ShuffleRandom& random) {
  uint64_t z = (random.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

std::string_view fileNamePart(std::string_view entry, char separator) {
  size_t slash = entry.rfind(separator);
  return slash == std::string_view::npos ? entry : entry.substr(slash + 1);
}

std::string outerLineText(std::string_view lineTemplate, size_t total) {
  std::string text = replaceAll(lineTemplate, "$NUMBEROFFILES_", decimal(static_cast<long long>(total)));
  text = replaceAll(text, "$TAB_", "\t");
  return replaceAll(text, "$CRLF_", kLineBreak);
}

std::string codeLineText(std::string_view lineTemplate, std::string_view entry, size_t counter,
                         size_t total, const CodeLineStyle& style) {
  std::string text;
  if (style.verbatim) {
    text = replaceAll(lineTemplate, "$FULLFILENAME_", entry);
    text = replaceAll(text, "$FILENAME_", verbatimNamePart(entry, style.separator));
  } else if (style.xmlEscape) {
    text = replaceAll(lineTemplate, "$FULLFILENAME_", xmlEscaped(entry));
    text = replaceAll(text, "$FILENAME_", xmlEscaped(fileNamePart(entry, style.separator)));
  } else {
    text = replaceAll(lineTemplate, "$FULLFILENAME_", entry);
    text = replaceAll(text, "$FILENAME_", fileNamePart(entry, style.separator));
  }
  // A URI holds no character that XML would have to escape.
  if (lineTemplate.find("$FILEURI_") != std::string_view::npos)
    text = replaceAll(text, "$FILEURI_",
                      style.verbatim ? std::string(entry) : fileUri(entry, style.separator));
  text = replaceAll(text, "$COUNTER_", decimal(static_cast<long long>(counter)));
  text = replaceAll(text, "$NUMBEROFFILES_", decimal(static_cast<long long>(total)));
  text = replaceAll(text, "$CRLF_", kLineBreak);
  return replaceAll(text, "$TAB_", "\t");
}

RetainedEntry retainedEntry(std::string cut, bool xmlEscaped, bool fileUris, char separator) {
  std::string text = xmlEscaped ? xmlUnescaped(cut) : cut;
  if (fileUris) {
    if (std::optional<std::string> path = pathFromFileUri(text, separator))
      return {std::move(*path), false};
  }
  if (isFullPath(text, separator)) return {std::move(text), false};
  return {std::move(cut), true};
}

EntryText PlaylistEntries::at(size_t i, std::string& scratch) const {
  const size_t number = order[i];
  const size_t fileCount = files ? files->size() : 0;
  if (number < fileCount) return {files->path(number, scratch), false};
  const RetainedEntry& entry = texts[number - fileCount];
  return {entry.text, entry.verbatim};
}

PlaylistEntries mergeEntries(const FileSet& newFiles, std::vector<RetainedEntry> retained,
                             int appendPosition) {
  PlaylistEntries entries;
  entries.files = &newFiles;
  entries.texts = std::move(retained);
  const uint32_t fileCount = static_cast<uint32_t>(newFiles.size());
  const uint32_t retainedCount = static_cast<uint32_t>(entries.texts.size());
  entries.order.reserve(size_t{fileCount} + retainedCount);
  auto appendFiles = [&] {
    for (uint32_t i = 0; i < fileCount; ++i) entries.order.push_back(i);
  };
  auto appendRetained = [&] {
    for (uint32_t i = 0; i < retainedCount; ++i) entries.order.push_back(fileCount + i);
  };
  if (appendPosition == 1) {
    appendFiles();
    appendRetained();
  } else {
    appendRetained();
    appendFiles();
  }
  return entries;
}

ShuffleRandom seedShuffle(uint32_t clock) {
  return ShuffleRandom{0x9E3779B97F4A7C15ull ^ clock};
}

size_t drawPosition(ShuffleRandom& random, size_t count) {
  // Draws above the largest multiple of count are thrown away, so that
  // every position keeps exactly the same chance.
  const uint64_t range = count;
  const uint64_t limit = std::numeric_limits<uint64_t>::max() -
                         std::numeric_limits<uint64_t>::max() % range;
  uint64_t value;
  do {
    value = nextRandom(random);
  } while (value >= limit);
  return static_cast<size_t>(value % range);
}

void writePlaylistContent(Platform& platform, const PlayerProfile& profile, size_t total,
                          const std::function<EntryText(size_t, std::string&)>& entry,
                          char separator, const ContentSink& sink) {
  CodeLineStyle style{profile.escapeMode == 1, separator};
  const int mode = profile.unicodeMode;
  const std::string_view mark = playlistByteOrderMark(mode);
  if (!mark.empty()) sink(mark);
  std::string text;
  auto handOn = [&] {
    if (text.empty()) return;
    sink(encodePlaylistText(platform, mode, text));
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

PlaylistFit fitEntriesToPlaylist(Platform& platform, int unicodeMode, PlaylistEntries& entries) {
  PlaylistFit fit;
  std::string scratch;
  const size_t fileCount = entries.files ? entries.files->size() : 0;
  auto replace = [&](size_t i, std::string text) {
    entries.texts.push_back({std::move(text), false});
    entries.order[i] = static_cast<uint32_t>(fileCount + entries.texts.size() - 1);
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto [entry, verbatim] = entries.at(i, scratch);
    if (entry.find_first_of("\r\n") != std::string_view::npos) {
      if (fit.unwritable++ == 0) fit.firstUnwritable = std::string(entry);
      std::string mended(entry);
      for (char& c : mended)
        if (c == '\r' || c == '\n') c = '?';
      replace(i, std::move(mended));
      continue;
    }
    if (unicodeMode == kPlaylistUtf16 && !isValidUtf8(entry)) {
      if (fit.unwritable++ == 0) fit.firstUnwritable = std::string(entry);
      continue;
    }
    if (unicodeMode != kPlaylistAnsi || fitsCodePage(platform, entry)) continue;
    std::optional<std::string> shortForm =
        verbatim ? std::nullopt : platform.shortPath(std::string(entry));
    if (shortForm && fitsCodePage(platform, *shortForm)) {
      replace(i, std::move(*shortForm));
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
  if (profile.writingMode == 1) {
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
    retained.reserve(readBack->size());
    for (std::string& cut : *readBack)
      retained.push_back(
          retainedEntry(std::move(cut), profile.escapeMode == 1, fileUris, run.host.separator));
  }

  PlaylistEntries entries = mergeEntries(run.fileSet, std::move(retained), profile.appendPosition);
  // Names the lines cannot hold as they are, where the code line writes
  // names at all (a file URI holds every name).
  PlaylistFit fit;
  const bool writesNames = profile.codeLine.find("$FULLFILENAME_") != std::string::npos ||
                           profile.codeLine.find("$FILENAME_") != std::string::npos;
  if (writesNames) fit = fitEntriesToPlaylist(run.platform, profile.unicodeMode, entries);
  if (run.options.shuffle == 1) {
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
