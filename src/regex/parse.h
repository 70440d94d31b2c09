// Reading a pattern into a tree: a sequence of chains, each chain the
// alternatives joined by "|", each alternative a character element with its
// repetition mark, an anchor, a back-reference or a group with a sequence of
// its own. Classes and literals become atoms on the way; the switches "\c"
// and "\s" are noted for the whole pattern.
#ifndef VANTOREL_REGEX_PARSE_H_
#define VANTOREL_REGEX_PARSE_H_

#include <string_view>
#include <vector>

#include "regex/program.h"
#include "text/code_page.h"

namespace regex_internal {

struct Element;
using Chain = std::vector<Element>;
using Sequence = std::vector<Chain>;

struct Element {
  enum Kind { kCharacters, kLineStart, kLineEnd, kWordBoundary, kGroup, kBackReference };
  Kind kind = kCharacters;
  int atom = -1;  // index into Parsed::atoms
  int minCount = 1;
  bool unbounded = false;
  int group = 0;
  Sequence inner;
};

struct Parsed {
  bool valid = false;
  bool caseSensitive = false;  // "\c" somewhere
  bool shortest = false;       // "\s" somewhere
  int groups = 0;
  Sequence root;
  // Literals carry their other case unless "\c" was found; classes took the
  // case rule in force where they were written.
  std::vector<Atom> atoms;
  std::vector<Set> sets;
  std::vector<Range> ranges;
};

// Reads a UTF-8 pattern. The code page gives "\xHH" its character, class
// ranges between two of its single-byte characters their members, and the
// letter pairs beyond a-z that match each other's case.
Parsed parsePattern(std::string_view pattern, const CodePage& codePage);

}  // namespace regex_internal

#endif  // VANTOREL_REGEX_PARSE_H_
