// The compiled form of a pattern: a small program of nodes over atoms (the
// characters one element takes), the tables the search reads beside it, and
// a readable dump of it all for tests and for looking at what a pattern
// became. Every phase of the engine works on these structures.
#ifndef VANTOREL_REGEX_PROGRAM_H_
#define VANTOREL_REGEX_PROGRAM_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "text/code_page.h"

namespace regex_internal {

constexpr int kMaxGroups = 99;
constexpr char32_t kLastCharacter = 0x10FFFF;
// An ill-formed byte b of the text reads as the character kIllFormed + b,
// beyond every real character.
constexpr char32_t kIllFormed = 0x110000;

// What one character element takes: a literal (one character, or both cases
// of a letter) or a class.
struct Atom {
  // By byte: the bytes below 80 whose character it takes (the others are
  // never set, so that any byte of a text can be looked up).
  std::uint64_t bytes[4] = {0, 0, 0, 0};
  bool asciiOnly = true;  // it takes no other character (nor ill-formed byte)
  int set = -1;           // >= 0: index into Program::sets; -1: a literal
  // A literal: the character and its other case (the same character again
  // when it has none). kNoCharacter takes nothing.
  char32_t chars[2] = {kNoCharacter, kNoCharacter};
};

// Characters from U+0100 up, both ends included.
struct Range {
  char32_t first;
  char32_t last;
};

// A class: the characters below U+0100 as bits, the others as sorted,
// disjoint ranges.
struct Set {
  std::array<std::uint64_t, 4> low{};
  int rangeBegin = 0;  // Program::ranges[rangeBegin .. rangeEnd)
  int rangeEnd = 0;
  bool illFormed = false;  // takes a byte of the text that is no UTF-8 character
};

// One step of a compiled pattern. Every step knows where to go when it
// succeeds (`next`) and, when it fails, which alternative takes over
// (`alternative`) or which group fails with it (`enclosing`).
struct Node {
  enum Kind : std::uint8_t {
    kCharacters,     // one character of `atom`, repeated minCount..(unbounded ? any : 1)
    kSequence,       // `length` characters, Program::sequenceAtoms from `sequence` on
    kLineStart,      // "^"
    kLineEnd,        // "$"
    kWordBoundary,   // "\b"
    kGroupOpen,      // "(": records where the group starts
    kGroupClose,     // ")": records the group's text for back-references
    kBackReference,  // "\01" .. "\99"
    kEnd,            // end of the pattern: a match
  };
  Kind kind = kEnd;
  bool asciiOnly = false;      // kSequence: every atom takes characters below U+0080 only
  bool asciiLiterals = false;  // kSequence: ... and every atom is a literal of sequenceMask/Value
  std::uint8_t minCount = 1;   // kCharacters: 0 for "?" and "*", else 1
  bool unbounded = false;      // kCharacters: "+" and "*"
  std::uint8_t group = 0;      // group number of open, close, back-reference
  // Unbounded kCharacters that takes every character but NUL and this one
  // (below U+0080): its runs end at the next such byte.
  std::int8_t stopByte = -1;
  bool guardAscii = false;               // the guard takes characters below U+0080 only
  std::int8_t guardBytes[2] = {-1, -1};  // its members when it has one or two
  int atom = -1;          // kCharacters: index into Program::atoms; kSequence: its first's
  int sequence = -1;      // kSequence: index into Program::sequenceAtoms
  int length = 0;         // kSequence
  int next = -1;          // node after this element (and its alternatives)
  int alternative = -1;   // element tried when this one fails ("|")
  int enclosing = -1;     // "(" node of the innermost group around it
  int memoSlot = -1;      // >= 0: failed arrivals here are remembered (memo.h)
  int runSlot = -1;       // >= 0: unbounded kCharacters, index of its run cache (runs.h)
  // kCharacters with a point: when >= 0, the atom of the character the next
  // node must take, whose failure only goes back to this point; counts that
  // leave a character outside it behind are skipped (guards.h).
  int guard = -1;
  int guardSlot = -1;     // index among the nodes with a guard
};

// A compiled pattern. An invalid pattern compiles to one that never matches
// (valid == false).
struct Program {
  bool valid = false;
  bool shortest = false;  // "\s" somewhere in the pattern
  bool anchored = false;  // starts with "^": only line starts are tried
  bool hasBackReferences = false;
  int groupCount = 0;
  int memoCount = 0;   // nodes with a memoSlot
  int runCount = 0;    // nodes with a runSlot
  int guardCount = 0;  // nodes with a guardSlot
  int maxDepth = 0;    // frames the matcher's stack can ever hold
  std::vector<Node> nodes;  // nodes[0] is the entry, the last is kEnd
  std::vector<Atom> atoms;  // one per distinct literal and class
  // The characters of the sequence nodes, an atom each; and for those that
  // are literals of characters below U+0080 (one character, or a letter with
  // its other case) the test of a byte b of the text: (b | mask) == value.
  // Other atoms have a pair that no byte meets.
  std::vector<int> sequenceAtoms;
  std::vector<unsigned char> sequenceMask;
  std::vector<unsigned char> sequenceValue;
  std::vector<Set> sets;
  std::vector<Range> ranges;
  // Per memoised node (memoSlot k): the numbers of the groups around it that
  // have an alternative after them or whose text a later back-reference
  // reads, memoContext[memoContextBegin[k] .. memoContextBegin[k + 1]).
  std::vector<int> memoContext;
  std::vector<int> memoContextBegin;
  // Per memoised node: the groups closed before it whose text a later
  // back-reference reads, memoRecords[memoRecordsBegin[k] ..
  // memoRecordsBegin[k + 1]). Its failed arrivals are remembered per text of
  // these groups.
  std::vector<int> memoRecords;
  std::vector<int> memoRecordsBegin;
  // The case rule of back-references: whether letters match both cases, and
  // the code page's accented pairs (lower, upper); filled only when the
  // pattern has back-references.
  bool foldCase = false;
  std::vector<std::pair<char32_t, char32_t>> accentPairs;
  bool foldChangesLength = false;  // a pair whose two letters differ in UTF-8 length
  // Bytes that can begin a match (first bytes of its characters); firstByte
  // >= 0 when there is only one (prefilter.h).
  bool filterFirst = false;
  int firstByte = -1;
  std::array<bool, 256> firstBytes{};
  // The sequence node of ASCII literals that every match begins with (after
  // a "^"), or -1.
  int prefixNode = -1;
  // > 0: the pattern is that many fixed ASCII literals and nothing else (a
  // sequence, or one character), so that the first position the prefilter
  // leaves is the match.
  int literalLength = 0;
  // Every match holds a character that begins with one of these bytes (none
  // listed: no such test).
  std::vector<unsigned char> requiredBytes;
};

inline bool setHas(const Set& set, const Range* ranges, char32_t c) {
  if (c < 256) return (set.low[c >> 6] >> (c & 63)) & 1;
  if (c >= kIllFormed) return set.illFormed;
  const Range* first = ranges + set.rangeBegin;
  const Range* last = ranges + set.rangeEnd;
  const Range* found =
      std::upper_bound(first, last, c, [](char32_t x, const Range& r) { return x < r.first; });
  return found != first && c <= (found - 1)->last;
}

// Whether b is a character below U+0080 that the atom takes.
inline bool takesByte(const Atom& atom, unsigned char b) { return (atom.bytes[b >> 6] >> (b & 63)) & 1; }

// Whether the `length` ASCII literals of a sequence node from its character
// k on (Program::sequenceMask and sequenceValue) are the bytes at `here`;
// eight bytes at a time: a byte from 80 up never gives an ASCII value.
inline bool literalsAt(const Program& program, int k, int length, const unsigned char* here) {
  const unsigned char* mask = program.sequenceMask.data() + k;
  const unsigned char* value = program.sequenceValue.data() + k;
  int at = 0;
  for (; at + 8 <= length; at += 8) {
    std::uint64_t t, m, v;
    std::memcpy(&t, here + at, 8);
    std::memcpy(&m, mask + at, 8);
    std::memcpy(&v, value + at, 8);
    if ((t | m) != v) return false;
  }
  while (at < length && (here[at] | mask[at]) == value[at]) ++at;
  return at == length;
}

inline bool atomTakes(const Atom& atom, const Set* sets, const Range* ranges, char32_t c) {
  if (atom.set < 0) return c == atom.chars[0] || c == atom.chars[1];
  return setHas(sets[atom.set], ranges, c);
}

// Calls visit(first, last) for the spans of characters an atom takes (an
// ill-formed byte is not among them).
template <typename Visit>
void forEachSpan(const Atom& atom, const Program& program, Visit&& visit) {
  if (atom.set < 0) {
    if (atom.chars[0] != kNoCharacter) visit(atom.chars[0], atom.chars[0]);
    if (atom.chars[1] != atom.chars[0]) visit(atom.chars[1], atom.chars[1]);
    return;
  }
  const Set& set = program.sets[atom.set];
  for (char32_t c = 0; c < 256; ++c)
    if ((set.low[c >> 6] >> (c & 63)) & 1) visit(c, c);
  for (int r = set.rangeBegin; r < set.rangeEnd; ++r)
    visit(program.ranges[r].first, program.ranges[r].last);
}

// Back-references compare characters under the case rule.
inline char32_t foldedForBackReference(const Program& program, char32_t c) {
  if (!program.foldCase) return c;
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if (c < 0x80) return c;
  for (const auto& [lower, upper] : program.accentPairs)
    if (c == lower) return upper;
  return c;
}

// The bytes the program holds: itself and what its tables reserve.
size_t programBytes(const Program& program);

// The program as text, one line per node and per atom after a header, e.g.
//   0 sequence "ab" next 1
//   1 characters [0-9] 1.. next 2 memo 0 guard ...
// so that tests can compare what a pattern compiles to.
std::string dumpProgram(const Program& program);

}  // namespace regex_internal

#endif  // VANTOREL_REGEX_PROGRAM_H_
