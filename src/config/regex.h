// The program's own regular expressions: a pattern is checked and compiled
// once into a small program of nodes, and a backtracking matcher walks that
// program over a UTF-8 text, one character at a time. The dialect
// (case-insensitive by default, "|" between single elements, no repeated
// groups, two-digit back-references, "\c" and "\s" switches) and the match
// selection are described at the top of regex.cc.
#ifndef VANTOREL_CONFIG_REGEX_H_
#define VANTOREL_CONFIG_REGEX_H_

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "text/code_page.h"

// 1-based byte position and byte length of a match in the UTF-8 text; 0, 0
// when nothing matches.
struct RegexMatch {
  int position = 0;
  int length = 0;
};

// What one character element takes: a literal (one character, or both cases
// of a letter) or a class.
struct RegexAtom {
  // By byte: the bytes below 80 whose character it takes (the others are
  // never set, so that any byte of a text can be looked up).
  std::uint64_t bytes[4] = {0, 0, 0, 0};
  bool asciiOnly = true;            // it takes no other character (nor ill-formed byte)
  int set = -1;                     // >= 0: index into Regex::sets; -1: a literal
  // A literal: the character and its other case (the same character again
  // when it has none). kNoCharacter takes nothing.
  char32_t chars[2] = {kNoCharacter, kNoCharacter};
};

// Characters from U+0100 up, both ends included.
struct RegexRange {
  char32_t first;
  char32_t last;
};

// A class: the characters below U+0100 as bits, the others as sorted,
// disjoint ranges.
struct RegexSet {
  std::array<std::uint64_t, 4> low{};
  int rangeBegin = 0;  // Regex::ranges[rangeBegin .. rangeEnd)
  int rangeEnd = 0;
  bool illFormed = false;  // takes a byte of the text that is no UTF-8 character
};

// One step of a compiled pattern. Every step knows where to go when it
// succeeds (`next`) and, when it fails, which alternative takes over
// (`alternative`) or which group fails with it (`enclosing`).
struct RegexNode {
  enum Kind : std::uint8_t {
    kCharacters,     // one character of `atom`, repeated minCount..(unbounded ? any : 1)
    kSequence,       // `length` characters, one of each atom from index `atom` on
    kLineStart,      // "^"
    kLineEnd,        // "$"
    kWordBoundary,   // "\b"
    kGroupOpen,      // "(": records where the group starts
    kGroupClose,     // ")": records the group's text for back-references
    kBackReference,  // "\01" .. "\99"
    kEnd,            // end of the pattern: a match
  };
  Kind kind = kEnd;
  bool asciiOnly = false;     // kSequence: every atom takes characters below U+0080 only
  bool asciiLiterals = false; // kSequence: ... and every atom is a literal of Regex::literalTest
  std::uint8_t minCount = 1;  // kCharacters: 0 for "?" and "*", else 1
  bool unbounded = false;     // kCharacters: "+" and "*"
  int atom = -1;              // kCharacters, kSequence: index into Regex::atoms
  int length = 0;             // kSequence
  int group = 0;              // group number of open, close, back-reference
  int next = -1;              // node after this element (and its alternatives)
  int alternative = -1;       // element tried when this one fails ("|")
  int enclosing = -1;         // "(" node of the innermost group around it
  int memoSlot = -1;          // >= 0: failed arrivals here are remembered
  int runSlot = -1;           // >= 0: unbounded kCharacters, index of its run cache
  // kCharacters with a point: when >= 0, the atom of the character the next
  // node must take, whose failure only goes back to this point; counts that
  // leave a character outside it behind are skipped.
  int guard = -1;
  bool guardAscii = false;        // the guard takes characters below U+0080 only
  int guardBytes[2] = {-1, -1};   // its members when it has one or two
  int guardSlot = -1;             // index among the nodes with a guard
  // Unbounded kCharacters that takes every character but NUL and this one
  // (below U+0080): its runs end at the next such byte.
  int stopByte = -1;
};

// A compiled pattern. An invalid pattern compiles to a Regex that never
// matches (valid == false).
struct Regex {
  bool valid = false;
  bool shortest = false;           // "\s" somewhere in the pattern
  bool anchored = false;           // starts with "^": only line starts are tried
  bool hasBackReferences = false;
  int groupCount = 0;
  int memoCount = 0;               // nodes with a memoSlot
  int runCount = 0;                // nodes with a runSlot
  int guardCount = 0;              // nodes with a guardSlot
  int maxDepth = 0;                // frames the matcher's stack can ever hold
  std::vector<RegexNode> nodes;    // nodes[0] is the entry, the last is kEnd
  std::vector<RegexAtom> atoms;
  // For literals of characters below U+0080 (one character, or a letter with
  // its other case): a byte b of the text is the literal of atom k when
  // (b | mask) == value, with mask literalTest[k] and value
  // literalTest[atoms.size() + k]. Other atoms have a pair that no byte meets.
  std::vector<unsigned char> literalTest;
  std::vector<RegexSet> sets;
  std::vector<RegexRange> ranges;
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
  // >= 0 when there is only one.
  bool filterFirst = false;
  int firstByte = -1;
  std::array<bool, 256> firstBytes{};
  // Every match holds a character that begins with one of these bytes (none
  // listed: no such test).
  std::vector<unsigned char> requiredBytes;
};

// The work that searches may do together, counted in steps (a node tried, a
// point taken up, a character looked at). A search that would need more than
// is left stops, returns what it had found at its position (usually
// nothing) and sets `ranOut`; the steps it did are taken off.
struct RegexBudget {
  long long steps;
  bool ranOut = false;
};

// Compiles a UTF-8 pattern. The code page gives "\xHH" its character,
// class ranges between two of its single-byte characters their members, and
// the letter pairs beyond a-z that match each other's case.
Regex compileRegex(std::string_view pattern, const CodePage& codePage);
bool regexIsValid(const Regex& regex);
// Finds the selected match at or after the 1-based byte start position of a
// UTF-8 text. Without a budget, the search may do kRegexSearchSteps steps.
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr long long kRegexSearchSteps = 100000000;
#else
constexpr long long kRegexSearchSteps = 1000000;  // fuzz builds: 1 s per input, sanitized
#endif
RegexMatch regexSearch(const Regex& regex, std::string_view text, int start);
RegexMatch regexSearch(const Regex& regex, std::string_view text, int start, RegexBudget& budget);
RegexMatch regexSearch(std::string_view pattern, std::string_view text, int start,
                       const CodePage& codePage);

// The same search, with failed arrivals remembered once `visits` nodes were
// tried (regexSearch waits for 2000; the result never depends on it). Lets
// tests compare the remembering matcher with the plain one.
RegexMatch regexSearchRememberingAfter(const Regex& regex, std::string_view text, int start,
                                       long long visits, RegexBudget& budget);

// Whether the search from the first character finds a match that begins
// there. With a pattern written "^...$" this tests the whole text: a match
// behind a LF inside the text does not count.
bool regexMatchesAtStart(const Regex& regex, std::string_view text);

#endif  // VANTOREL_CONFIG_REGEX_H_
