// What lets a search pass over positions where no match can begin: only
// line starts for a pattern that begins with "^", only characters whose
// first byte can begin a match (memchr for a single such byte), and no
// position at all when the text lacks a byte that begins a character every
// match must hold; and of the positions left, those where the literals that
// every match begins with do not stand. Chosen when compiling, used by the
// search loop.
#ifndef VANTOREL_REGEX_PREFILTER_H_
#define VANTOREL_REGEX_PREFILTER_H_

#include <cstring>

#include "regex/characters.h"
#include "regex/parse.h"
#include "regex/program.h"

namespace regex_internal {

// When compiling: fills in Program::anchored, filterFirst, firstByte,
// firstBytes and requiredBytes from the tree, and prefixNode from the nodes.
void choosePrefilter(const Parsed& parsed, Program& program);

// Whether the text from `first` on lacks every required byte, so that no
// match can be found in it.
inline bool lacksRequiredBytes(const Program& program, const Text& text, int first) {
  for (unsigned char c : program.requiredBytes)
    if (std::memchr(text.bytes + first, c, static_cast<size_t>(text.n - first)) != nullptr) return false;
  return !program.requiredBytes.empty();
}

// Whether a match may begin at the character start s < n: its first byte
// can begin one, and the literals every match begins with are there.
__attribute__((always_inline)) inline bool mayBeginAt(const Program& program, const Text& text, int s) {
  if (!program.firstBytes[text.bytes[s]]) return false;
  if (program.prefixNode < 0) return true;
  const Node& prefix = program.nodes[program.prefixNode];
  return prefix.length <= text.n - s && literalsAt(program, prefix.sequence, prefix.length, text.bytes + s);
}

// The first position from s on (s >= first, the search's start, and a
// character start) where a match may begin, or -1 when there is none.
__attribute__((always_inline)) inline int nextCandidate(const Program& program, const Text& text, int first, int s) {
  const unsigned char* bytes = text.bytes;
  const int last = text.n - 1;
  while (s <= last) {
    if (program.anchored) {
      if ((s == first || bytes[s - 1] == '\n') && mayBeginAt(program, text, s)) return s;
      const void* lf = std::memchr(bytes + s, '\n', static_cast<size_t>(text.n - s));
      if (lf == nullptr) return -1;
      s = static_cast<int>(static_cast<const unsigned char*>(lf) - bytes) + 1;
    } else if (program.firstByte >= 0) {
      const void* hit = std::memchr(bytes + s, program.firstByte, static_cast<size_t>(last + 1 - s));
      if (hit == nullptr) return -1;
      s = static_cast<int>(static_cast<const unsigned char*>(hit) - bytes);
      // Only a byte from 80 to BF can be found inside a character.
      if ((!isContinuationByte(static_cast<unsigned char>(program.firstByte)) || text.isBoundary(s)) &&
          mayBeginAt(program, text, s))
        return s;
      ++s;
    } else if (program.filterFirst) {
      while (s <= last && !program.firstBytes[bytes[s]]) ++s;
      if (s > last) return -1;
      if (text.isBoundary(s) && mayBeginAt(program, text, s)) return s;
      ++s;
    } else {
      if (mayBeginAt(program, text, s)) return s;
      s += text.lengthAt(s);
    }
  }
  return -1;
}

}  // namespace regex_internal

#endif  // VANTOREL_REGEX_PREFILTER_H_
