// Reading a pattern into a tree: a sequence of chains, each chain the
// alternatives joined by "|", each alternative a character element with its
// repetition mark, a run of single characters, an anchor, a back-reference
// or a group with a sequence of its own. Classes and literals become atoms
// on the way; the switches "\c" and "\s" are noted for the whole pattern.
#ifndef VANTOREL_REGEX_PARSE_H_
#define VANTOREL_REGEX_PARSE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "regex/program.h"
#include "text/code_page.h"

namespace regex_internal {

// One element of a sequence: a character element with its mark, a run of
// single characters, an anchor, a back-reference or a group. A chain is an
// element and those after it that are marked `orPrevious` (each stood after
// a "|"). Single characters in a row (chains of one character without a
// mark) are read as one run: the characters of a long literal cost an atom
// number each, not an element.
struct Element {
  enum Kind : std::uint8_t { kCharacters, kRun, kLineStart, kLineEnd, kWordBoundary, kGroup, kBackReference };
  Kind kind = kCharacters;
  std::uint8_t minCount = 1;
  bool unbounded = false;
  bool orPrevious = false;  // an alternative of the element before it
  int atom = -1;            // index into Parsed::atoms; kRun: its first character's
  int group = 0;            // kGroup, kBackReference; a group's elements are Parsed::groups[group]
  int runBegin = 0;         // kRun: Parsed::runAtoms[runBegin .. runBegin + runLength)
  int runLength = 0;
};
using Sequence = std::vector<Element>;

// Where the chain that starts at element k of a sequence ends.
inline size_t chainEnd(const Sequence& sequence, size_t k) {
  for (++k; k < sequence.size() && sequence[k].orPrevious; ++k) {
  }
  return k;
}

struct Parsed {
  bool valid = false;
  bool caseSensitive = false;  // "\c" somewhere
  bool shortest = false;       // "\s" somewhere
  int groupCount = 0;
  Sequence root;
  std::vector<Sequence> groups;  // by group number (index 0 unused)
  // Literals carry their other case unless "\c" was found; classes took the
  // case rule in force where they were written. Equal literals and equal
  // classes share one atom.
  std::vector<Atom> atoms;
  std::vector<Set> sets;
  std::vector<Range> ranges;
  std::vector<int> runAtoms;  // the atoms of the runs' characters
};

// Reads a UTF-8 pattern. The code page gives "\xHH" its character, class
// ranges between two of its single-byte characters their members, and the
// letter pairs beyond a-z that match each other's case.
Parsed parsePattern(std::string_view pattern, const CodePage& codePage);

}  // namespace regex_internal

#endif  // VANTOREL_REGEX_PARSE_H_
