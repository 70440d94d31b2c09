/*
 * Decides how an old entry is kept, merges old and new entries, and draws the positions for the
 * shuffle. The order is a list of numbers, so rearranging it moves no text. The merged entries
 * point to the caller's file set, which must outlive them and keep its size, or the numbers would
 * name other entries.
 */
#include "playlist/playlist_entries.h"

#include <limits>
#include <optional>

#include "playlist/entry_forms.h"

namespace {

// The next 64 random bits (splitmix64).
uint64_t nextRandom(ShuffleRandom& random) {
  uint64_t z = (random.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

// The unescaped text serves only to find a path. If it gives none, cut is returned, so "&amp;" in
// a web address stays.
RetainedEntry retainedEntry(std::string cut, bool xmlEscaped, bool fileUris, char separator) {
  std::string text = xmlEscaped ? xmlUnescaped(cut) : cut;
  if (fileUris) {
    if (std::optional<std::string> path = pathFromFileUri(text, separator))
      return {std::move(*path), false};
  }
  if (isFullPath(text, separator)) return {std::move(text), false};
  return {std::move(cut), true};
}

// Numbers below the file count are files: with 3 files, number 4 is texts[1].
EntryText PlaylistEntries::at(size_t i, std::string& scratch) const {
  const size_t number = order[i];
  const size_t fileCount = files ? files->size() : 0;
  if (number < fileCount) return {files->path(number, scratch), false};
  const RetainedEntry& entry = texts[number - fileCount];
  return {entry.text, entry.verbatim};
}

PlaylistEntries mergeEntries(const FileSet& newFiles, std::vector<RetainedEntry> retained,
                             AppendPosition appendPosition) {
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
  if (appendPosition == AppendPosition::BeforeOld) {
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
  // The limit is a multiple of count. Were the largest draw 255 and count 7, it would be 252: 252
  // to 255 are drawn again and each position keeps 36 values. A count of 0 would divide by zero.
  const uint64_t limit = std::numeric_limits<uint64_t>::max() -
                         std::numeric_limits<uint64_t>::max() % range;
  uint64_t value;
  do {
    value = nextRandom(random);
  } while (value >= limit);
  return static_cast<size_t>(value % range);
}
