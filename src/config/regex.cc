// Regular expressions of the program's dialect.
//
// Texts and patterns are UTF-8. The matcher works on characters: a literal,
// ".", a class and every repetition take whole characters, and every match
// begins and ends between two characters. Positions and lengths are counted
// in bytes, 1-based. A NUL byte ends the searchable text. A byte of the text
// that is no well-formed UTF-8 (sanitized text has none) counts as one
// character of its own, which "." and negated classes take and nothing else
// does; an ill-formed byte in a pattern reads as U+FFFD.
//
// The code page (the characters of the active ANSI code page's single bytes)
// keeps the dialect what it was on that code page's bytes: for a text and a
// pattern that the code page can hold, every result is the one the bytes
// gave. It gives "\xHH" its character and the case rule its accented pairs,
// and makes a class range between two of its characters a range of bytes.
// The dialect, with the readings this implementation takes where a rule
// leaves room:
//
// Elements
// - A character stands for itself; "." is any character but CR (and NUL);
//   "[...]" is a class; "^", "$" and "\b" match nothing at a line start, line
//   end and word boundary; "(...)" is a group; "\01".."\99" repeats a group's
//   text; the escapes \? \+ \* \. \^ \$ \[ \] \\ \( \) \- \| \e \f \q \r \t
//   \n \v \xHH stand for one character. "\xHH" is the character of byte HH in
//   the code page; where that byte is no character on its own, it takes
//   nothing.
// - "?", "+" and "*" repeat the character element (character, ".", class or
//   one-character escape) right before them and are greedy. Right after ")"
//   they make the pattern invalid. Anywhere else (pattern start, after "(",
//   "|", "^", "$", "\b", a back-reference or another repetition mark) they
//   are ordinary characters: "a**" is "a*" followed by the character "*".
// - "|" joins the single elements on both sides of it (a character element
//   with its mark, an anchor, a back-reference or a whole group): ab|cd is a,
//   then b or c, then d; a|b|c is a chain. A "|" that stands where an element
//   is expected (at the start of the pattern or of a group, right after
//   another "|") or that has nothing after it (pattern end, ")") is an
//   ordinary character.
// - "\c" and "\s" apply to the whole search, wherever they stand, and are
//   transparent for the structure: "a\c*" is "a*" and "a\c|b" is "a|b".
// - Case: without "\c" a letter matches both of its cases (A-Z/a-z and the
//   code page's accented pairs of the program's upper-casing); this holds for
//   characters written as escapes too. A class takes the case rule in force
//   where it is written: a class before "\c" keeps both cases of its letters,
//   a class after it does not. Literal characters and back-references follow
//   "\c" wherever it stands.
// - Classes: "^" first negates; "x-y" is a range, and its ends may be
//   one-character escapes. When both ends are characters of single bytes of
//   the code page, the range holds the characters of the bytes from x's to
//   y's; otherwise it holds the characters from x to y. Either is empty when
//   y comes before x, and a range with an end that is no character holds
//   nothing. A "-" that cannot make a range (first, last, or right after a
//   range) is a member; "[]" is the empty class and "[^]" its negation (any
//   character); inside a class "\b", "\c", "\s" and back-references are
//   invalid. Letters bring their other case before the set is negated, and
//   NUL is never a member.
// - "^" holds at the search's start position (the one the caller passes,
//   moved forward to a character's start when it falls inside one) and right
//   after a LF; "\b" holds at the search's start position when the next
//   character is a word character (A-Z a-z 0-9 _), elsewhere when exactly one
//   of the characters around it is one; "$" holds before CR LF and at the end
//   of the searchable text.
// - Back-references: a group's text is recorded when its ")" is reached. A
//   back-reference fails when its group has not been recorded in the current
//   attempt (a later group, an open group, a group number the pattern does
//   not have) or recorded empty text. It takes as many characters as the
//   record holds, each matching its counterpart under the case rule (an
//   ill-formed byte matches nothing). Going back to a point made before the
//   ")" forgets the record; records made inside a group that later fails as
//   a whole stay while the path that made them stays.
// - Invalid (never matches): empty pattern; "\" before any other character or
//   at the end; "\x" without two hex digits; "\" and one digit, or "\00";
//   unterminated class; more than 99 groups; unbalanced parentheses; a mark
//   after ")"; no element other than groups, "\b", "\c" and "\s".
//
// Matching
// - Start positions are tried from the given start to the end of the text
//   (a start of 0 or less counts as 1; a start behind the last searchable
//   byte gives no match), one character after the other; the first position
//   that yields a match is the only one used. Positions where no match can
//   begin are passed over quickly: only line starts for a pattern that
//   begins with "^", only characters whose first byte can begin a match, and
//   no position at all when the text lacks a byte that begins a character
//   every match must hold.
// - Backtracking points are made only by repetitions: "*" and "+" take as
//   many characters as they can and every character they can give back is a
//   point; "?" takes its character when it can and leaving it out is a
//   point. Alternation makes no points: when an element fails, the element
//   after its "|" is tried at the same position; once one succeeds, the rest
//   of the chain is skipped and later failures never come back to it.
// - When an element inside a group fails and its chain has no alternative
//   left, the group fails as a whole: the position goes back to the group's
//   start and the element after a "|" that follows the ")" is tried there;
//   without such a "|" the enclosing group fails the same way. Outside all
//   groups, a failure goes back to the most recent point of the whole path;
//   that point may lie inside a group that failed before (its points stay).
// - Reaching the end of the pattern with a non-empty text is a match; an
//   empty one counts as a failure. The first match at the position is
//   recorded, then the remaining points are taken up again: a further match
//   replaces the record only when it is longer ("\s": shorter), and the
//   first further match that is not better ends the search.
//
// Bounded work
// - The matcher keeps its points on an explicit stack. Groups never repeat,
//   so a path passes every node at most once: the stack holds at most one
//   point per repetition and one marker per remembered node, whatever the
//   length of the text (".*" over 100,000 characters needs one frame).
// - Give-backs that leave the next node a character it cannot take are
//   skipped when that failure could only lead straight back to the same
//   point (the next node has no alternative and no group around it has one).
//   Searches that remember failed arrivals (below) look the next fitting
//   character up in a table made once per search.
// - Failed arrivals are remembered once a search has tried kMemoAfterVisits
//   nodes: an arrival at a node that follows a repetition, at a position, is
//   marked when all the work behind it ran out without reaching the end of
//   the pattern, not even with an empty match. A marked arrival is skipped,
//   and repetitions give back straight to the next unmarked position. This
//   never changes a result. What the work behind an arrival can do depends
//   on the node, the position, where the groups around the node that have an
//   alternative after them start (a failure inside goes back there), and,
//   with back-references, on the texts that later back-references will read:
//   the start of such a group around the node, and the texts of such groups
//   closed before it. Marks hold while the starts stay; the texts of closed
//   groups are part of their key, so that marks made with one text serve
//   every arrival with an equal text ("aaa" found at another place, or in
//   the other case where case does not count). The memory takes at most
//   kMemoCells cells of 8 bytes, one per byte of the text, plus
//   kMaxRecordWords words of marks per text; a longer text is searched
//   without it, and marks beyond it are not kept.
// - Texts are compared by class in such searches: two stretches of the text
//   get the same class exactly when their characters are the same under the
//   case rule, known by the classes of their first and last 2^k characters
//   (made by doubling, k levels of 4 bytes per character; texts of more
//   than kMaxClassedBytes are searched without remembering when the pattern
//   has back-references). A back-reference then costs one comparison
//   however long its text. With this, a pattern of a few groups and one
//   back-reference such as "(a*)a*\01b" needs about n^2 / 2 arrivals on a
//   line of n characters (some 40 million steps for 3,000).
// - A back-reference to a group that no path can have recorded when it is
//   reached (a later group, a group around it, a group number the pattern
//   does not have) never matches; it is compiled as such and does not make
//   the pattern one with back-references.
// - A search does at most the steps of its budget: a step is one node
//   tried, one point taken up, or one character (or word of marks) looked
//   at by a repetition, a give-back or a back-reference (a run that ends at
//   a known byte counts its bytes); tables count what they cost to make.
//   A search that would need more stops, returns the match recorded so far
//   at its position, or no match, and says so in the budget (`ranOut`): its
//   caller knows that the answer is not the dialect's. Searches that share
//   a budget (the lines of one old playlist) are bounded together. Without
//   one, a search may do kRegexSearchSteps steps. Exponential cases remain
//   (back-references make matching hard in general): several back-references
//   over stacked repetitions, such as "(a*)(a*)\01\02b", run out on lines
//   of a few hundred characters.
#include "config/regex.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>

#include "text/text.h"
#include "text/utf8.h"

namespace {

constexpr int kMaxGroups = 99;
constexpr long long kMemoAfterVisits = 2000;
constexpr long long kMemoCells = 4 * 1024 * 1024;
constexpr size_t kMaxText = 0x7ffffff0;  // longer texts are searched in their first part
constexpr char32_t kLastCharacter = 0x10FFFF;
// An ill-formed byte b of the text reads as the character kIllFormed + b,
// beyond every real character.
constexpr char32_t kIllFormed = 0x110000;

using ByteSet = std::array<bool, 256>;

// ---------------------------------------------------------------------------
// Characters.

unsigned char leadByte(char32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  if (c < 0x800) return static_cast<unsigned char>(0xC0 | (c >> 6));
  if (c < 0x10000) return static_cast<unsigned char>(0xE0 | (c >> 12));
  return static_cast<unsigned char>(0xF0 | (c >> 18));
}

bool isContinuationByte(unsigned char b) { return (b & 0xC0) == 0x80; }

int utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

bool setHas(const RegexSet& set, const RegexRange* ranges, char32_t c) {
  if (c < 256) return (set.low[c >> 6] >> (c & 63)) & 1;
  if (c >= kIllFormed) return set.illFormed;
  const RegexRange* first = ranges + set.rangeBegin;
  const RegexRange* last = ranges + set.rangeEnd;
  const RegexRange* found =
      std::upper_bound(first, last, c, [](char32_t x, const RegexRange& r) { return x < r.first; });
  return found != first && c <= (found - 1)->last;
}

// Whether b is a character below U+0080 that the atom takes.
bool takesByte(const RegexAtom& atom, unsigned char b) { return (atom.bytes[b >> 6] >> (b & 63)) & 1; }

bool atomTakes(const RegexAtom& atom, const RegexSet* sets, const RegexRange* ranges, char32_t c) {
  if (atom.set < 0) return c == atom.chars[0] || c == atom.chars[1];
  return setHas(sets[atom.set], ranges, c);
}

// ---------------------------------------------------------------------------
// Parsing into a tree: a sequence of chains, a chain of alternatives.

struct Element;
using Chain = std::vector<Element>;
using Sequence = std::vector<Chain>;

struct Element {
  enum Kind { kCharacters, kLineStart, kLineEnd, kWordBoundary, kGroup, kBackReference };
  Kind kind = kCharacters;
  int atom = -1;  // index into Parser::atoms, which become Regex::atoms
  int minCount = 1;
  bool unbounded = false;
  int group = 0;
  Sequence inner;
};

// A class while it is read.
struct ClassBuilder {
  std::array<std::uint64_t, 4> low{};
  std::vector<RegexRange>& high;  // from U+0100 up, in any order
};

struct Parser {
  std::string_view pattern;
  const CodePage* codePage = nullptr;
  size_t at = 0;
  bool ok = true;
  bool caseSensitive = false;
  bool shortest = false;
  bool hasElement = false;
  int groups = 0;
  std::vector<RegexAtom> atoms;  // literals are folded at the end
  std::vector<RegexSet> sets;
  std::vector<RegexRange> ranges;
  std::vector<RegexRange> classRanges;  // the class being read
};

bool atEnd(const Parser& p) { return p.at >= p.pattern.size(); }
char current(const Parser& p) { return p.pattern[p.at]; }

void skipSwitches(Parser& p) {
  while (p.at + 1 < p.pattern.size() && p.pattern[p.at] == '\\') {
    char c = p.pattern[p.at + 1];
    if (c == 'c') {
      p.caseSensitive = true;
    } else if (c == 's') {
      p.shortest = true;
    } else {
      return;
    }
    p.at += 2;
  }
}

// Reads an escape that stands for one character at p.at (which holds "\").
// Returns false, leaving p.at, when the escape is of another kind; marks the
// pattern invalid for "\x" without two hexadecimal digits.
bool readCharacterEscape(Parser& p, char32_t& out) {
  if (p.at + 1 >= p.pattern.size()) return false;
  char c = p.pattern[p.at + 1];
  switch (c) {
    case '?': case '+': case '*': case '.': case '^': case '$': case '[':
    case ']': case '\\': case '(': case ')': case '-': case '|':
      out = static_cast<unsigned char>(c);
      break;
    case 'e': out = 0x1B; break;
    case 'f': out = 0x0C; break;
    case 'q': out = 0x22; break;
    case 'r': out = 0x0D; break;
    case 't': out = 0x09; break;
    case 'n': out = 0x0A; break;
    case 'v': out = 0x0B; break;
    case 'x': {
      int high = p.at + 2 < p.pattern.size() ? hexDigitValue(p.pattern[p.at + 2]) : -1;
      int low = p.at + 3 < p.pattern.size() ? hexDigitValue(p.pattern[p.at + 3]) : -1;
      if (high < 0 || low < 0) {
        p.ok = false;
        return false;
      }
      out = p.codePage->characters[high * 16 + low];
      p.at += 4;
      return true;
    }
    default:
      return false;
  }
  p.at += 2;
  return true;
}

// The character at p.at, which is not "\"; an ill-formed byte reads as U+FFFD.
char32_t readPlainCharacter(Parser& p) {
  const unsigned char b = static_cast<unsigned char>(current(p));
  if (b < 0x80) {
    ++p.at;
    return b;
  }
  return nextCharacter(p.pattern, p.at);
}

// The single byte of the code page that stands for c, or -1.
int codePageByte(const CodePage& codePage, char32_t c) {
  if (c < 0x80 && codePage.characters[c] == c) return static_cast<int>(c);
  for (int b = 0; b < 256; ++b)
    if (codePage.characters[b] == c) return b;
  return -1;
}

void addSpan(ClassBuilder& set, char32_t first, char32_t last) {
  for (char32_t c = first; c <= last && c < 256; ++c) set.low[c >> 6] |= std::uint64_t{1} << (c & 63);
  if (last >= 256) set.high.push_back({std::max<char32_t>(first, 256), last});
}

void addClassCharacter(ClassBuilder& set, char32_t c, const Parser& p) {
  if (c == kNoCharacter) return;
  addSpan(set, c, c);
  if (!p.caseSensitive) {
    char32_t upper = upperCaseCharacter(c, *p.codePage);
    char32_t lower = lowerCaseCharacter(c, *p.codePage);
    if (upper != c) addSpan(set, upper, upper);
    if (lower != c) addSpan(set, lower, lower);
  }
}

void addClassRange(ClassBuilder& set, char32_t first, char32_t last, const Parser& p) {
  if (first == kNoCharacter || last == kNoCharacter) return;
  const int firstByte = codePageByte(*p.codePage, first);
  const int lastByte = firstByte >= 0 ? codePageByte(*p.codePage, last) : -1;
  if (firstByte >= 0 && lastByte >= 0) {
    // A range of the code page's bytes, as it always was.
    for (int b = firstByte; b <= lastByte; ++b) addClassCharacter(set, p.codePage->characters[b], p);
    return;
  }
  if (last < first) return;
  addSpan(set, first, last);
  if (p.caseSensitive) return;
  // The other case of the letters in the range: a-z, A-Z and the pairs.
  char32_t from = std::max<char32_t>(first, 'a');
  char32_t to = std::min<char32_t>(last, 'z');
  if (from <= to) addSpan(set, from - 'a' + 'A', to - 'a' + 'A');
  from = std::max<char32_t>(first, 'A');
  to = std::min<char32_t>(last, 'Z');
  if (from <= to) addSpan(set, from - 'A' + 'a', to - 'A' + 'a');
  for (const auto& [lower, upper] : p.codePage->accentPairs) {
    if (lower >= first && lower <= last) addSpan(set, upper, upper);
    if (upper >= first && upper <= last) addSpan(set, lower, lower);
  }
}

bool readClassCharacter(Parser& p, char32_t& out) {
  if (current(p) != '\\') {
    out = readPlainCharacter(p);
    return true;
  }
  if (!readCharacterEscape(p, out)) {
    p.ok = false;
    return false;
  }
  return true;
}

int addAtom(Parser& p, const RegexAtom& atom) {
  p.atoms.push_back(atom);
  return static_cast<int>(p.atoms.size()) - 1;
}

// Sorts and joins a class's ranges, negates the class when asked and stores
// it; returns its atom.
int storeClass(Parser& p, ClassBuilder& set, bool negated) {
  std::vector<RegexRange>& high = set.high;
  std::sort(high.begin(), high.end(),
            [](const RegexRange& a, const RegexRange& b) { return a.first < b.first; });
  size_t joined = 0;
  for (const RegexRange& r : high) {
    if (joined > 0 && r.first <= high[joined - 1].last + 1) {
      high[joined - 1].last = std::max(high[joined - 1].last, r.last);
    } else {
      high[joined++] = r;
    }
  }
  high.resize(joined);
  RegexSet stored;
  stored.low = set.low;
  stored.rangeBegin = static_cast<int>(p.ranges.size());
  if (negated) {
    for (std::uint64_t& word : stored.low) word = ~word;
    char32_t next = 256;
    for (const RegexRange& r : high) {
      if (r.first > next) p.ranges.push_back({next, r.first - 1});
      next = r.last + 1;
    }
    if (next <= kLastCharacter) p.ranges.push_back({next, kLastCharacter});
    stored.illFormed = true;
  } else {
    p.ranges.insert(p.ranges.end(), high.begin(), high.end());
  }
  stored.rangeEnd = static_cast<int>(p.ranges.size());
  stored.low[0] &= ~std::uint64_t{1};  // never NUL
  p.sets.push_back(stored);
  RegexAtom atom;
  atom.set = static_cast<int>(p.sets.size()) - 1;
  return addAtom(p, atom);
}

// Reads a class; p.at is on "[".
int parseClass(Parser& p) {
  p.classRanges.clear();
  ClassBuilder set{{}, p.classRanges};
  bool negated = false;
  ++p.at;
  if (!atEnd(p) && current(p) == '^') {
    negated = true;
    ++p.at;
  }
  if (!atEnd(p) && current(p) == ']') {
    ++p.at;  // "[]" or "[^]": nothing listed
  } else {
    for (;;) {
      if (atEnd(p)) {
        p.ok = false;  // unterminated
        return -1;
      }
      if (current(p) == ']') {
        ++p.at;
        break;
      }
      char32_t low = 0;
      if (!readClassCharacter(p, low)) return -1;
      if (p.at + 1 < p.pattern.size() && current(p) == '-' && p.pattern[p.at + 1] != ']') {
        ++p.at;
        char32_t high = 0;
        if (!readClassCharacter(p, high)) return -1;
        addClassRange(set, low, high, p);
      } else {
        addClassCharacter(set, low, p);
      }
    }
  }
  return storeClass(p, set, negated);
}

int literalAtom(Parser& p, char32_t c) {
  RegexAtom atom;
  atom.chars[0] = atom.chars[1] = c;
  return addAtom(p, atom);
}

int anyButCrAtom(Parser& p) {
  ClassBuilder set{{}, p.classRanges};
  p.classRanges.clear();
  set.low[0] = std::uint64_t{1} << '\r';  // stored negated
  return storeClass(p, set, true);
}

bool isRepetitionMark(char c) { return c == '?' || c == '+' || c == '*'; }

void parseSequence(Parser& p, Sequence& sequence, bool inGroup);

// Reads one element and its repetition mark; p.at is on a byte that is not
// ")" and not the end.
void parseElement(Parser& p, Element& e) {
  char c = current(p);
  if (c == '(') {
    if (++p.groups > kMaxGroups) {
      p.ok = false;
      return;
    }
    e.kind = Element::kGroup;
    e.group = p.groups;
    ++p.at;
    parseSequence(p, e.inner, true);
    if (!p.ok) return;
    ++p.at;  // the ")"
    skipSwitches(p);
    if (!atEnd(p) && isRepetitionMark(current(p))) p.ok = false;
    return;
  }
  if (c != '\\' || p.at + 1 >= p.pattern.size() || p.pattern[p.at + 1] != 'b') p.hasElement = true;
  if (c == '^') {
    e.kind = Element::kLineStart;
    ++p.at;
    return;
  }
  if (c == '$') {
    e.kind = Element::kLineEnd;
    ++p.at;
    return;
  }
  if (c == '[') {
    e.atom = parseClass(p);
    if (!p.ok) return;
  } else if (c == '.') {
    e.atom = anyButCrAtom(p);
    ++p.at;
  } else if (c == '\\') {
    if (p.at + 1 >= p.pattern.size()) {
      p.ok = false;
      return;
    }
    char next = p.pattern[p.at + 1];
    if (next == 'b') {
      e.kind = Element::kWordBoundary;
      p.at += 2;
      return;
    }
    if (next >= '0' && next <= '9') {
      char second = p.at + 2 < p.pattern.size() ? p.pattern[p.at + 2] : 0;
      int number = (next - '0') * 10 + (second - '0');
      if (second < '0' || second > '9' || number == 0) {
        p.ok = false;
        return;
      }
      e.kind = Element::kBackReference;
      e.group = number;
      p.at += 3;
      return;
    }
    char32_t character = 0;
    if (!readCharacterEscape(p, character)) {
      p.ok = false;
      return;
    }
    e.atom = literalAtom(p, character);
  } else {
    e.atom = literalAtom(p, readPlainCharacter(p));
  }
  skipSwitches(p);
  if (!atEnd(p) && isRepetitionMark(current(p))) {
    char mark = current(p);
    e.minCount = mark == '+' ? 1 : 0;
    e.unbounded = mark != '?';
    ++p.at;
  }
}

void parseSequence(Parser& p, Sequence& sequence, bool inGroup) {
  for (;;) {
    skipSwitches(p);
    if (atEnd(p)) {
      if (inGroup) p.ok = false;  // "(" without its ")"
      return;
    }
    if (current(p) == ')') {
      if (!inGroup) p.ok = false;  // ")" without its "("
      return;
    }
    Chain chain(1);
    parseElement(p, chain.back());
    if (!p.ok) return;
    for (;;) {
      skipSwitches(p);
      if (atEnd(p) || current(p) != '|') break;
      size_t bar = p.at;
      ++p.at;
      skipSwitches(p);
      if (atEnd(p) || current(p) == ')') {
        p.at = bar;  // nothing to choose: the "|" is read as a character next
        break;
      }
      chain.emplace_back();
      parseElement(p, chain.back());
      if (!p.ok) return;
    }
    sequence.push_back(std::move(chain));
  }
}

// ---------------------------------------------------------------------------
// Compiling the tree into nodes.

bool isSingleCharacter(const Chain& chain) {
  return chain.size() == 1 && chain.front().kind == Element::kCharacters &&
         chain.front().minCount == 1 && !chain.front().unbounded;
}

// For a literal of one character below U+0080, or of a letter and its other
// case that differ in the bit 20 only: the mask and value that test a byte
// (left as they are for any other atom).
bool asciiLiteralBits(const RegexAtom& atom, unsigned char& mask, unsigned char& value) {
  const char32_t a = atom.chars[0];
  const char32_t b = atom.chars[1];
  if (atom.set >= 0 || a >= 0x80 || b >= 0x80) return false;
  if (a == b) {
    mask = 0;
    value = static_cast<unsigned char>(a);
    return true;
  }
  if ((a ^ b) != 0x20) return false;
  mask = 0x20;
  value = static_cast<unsigned char>(a | 0x20);
  return true;
}

// Every character element made one atom, in the order of the pattern, which
// is also the order of the nodes: the elements of a sequence node have
// consecutive atoms.
void emitSequence(const Sequence& sequence, int enclosing, Regex& regex) {
  std::vector<RegexNode>& nodes = regex.nodes;
  for (size_t at = 0; at < sequence.size(); ++at) {
    // Two or more single characters in a row become one node: none of them
    // but the first can be reached from anywhere else, and a failure of any
    // of them goes the same way.
    size_t run = at;
    while (run < sequence.size() && isSingleCharacter(sequence[run])) ++run;
    if (run - at >= 2) {
      RegexNode node;
      node.kind = RegexNode::kSequence;
      node.enclosing = enclosing;
      node.atom = sequence[at].front().atom;
      node.length = static_cast<int>(run - at);
      node.asciiOnly = true;
      node.asciiLiterals = true;
      for (int k = node.atom; k < node.atom + node.length; ++k) {
        if (!regex.atoms[k].asciiOnly) node.asciiOnly = false;
        if (regex.literalTest[k] == 0xFF) node.asciiLiterals = false;
      }
      node.next = static_cast<int>(nodes.size()) + 1;
      nodes.push_back(node);
      at = run - 1;
      continue;
    }
    const Chain& chain = sequence[at];
    std::vector<int> entries;
    std::vector<int> exits;
    for (const Element& e : chain) {
      int entry = static_cast<int>(nodes.size());
      RegexNode node;
      node.enclosing = enclosing;
      if (e.kind == Element::kGroup) {
        node.kind = RegexNode::kGroupOpen;
        node.group = e.group;
        node.next = entry + 1;
        nodes.push_back(node);
        emitSequence(e.inner, entry, regex);
        RegexNode close;
        close.kind = RegexNode::kGroupClose;
        close.group = e.group;
        close.enclosing = enclosing;
        exits.push_back(static_cast<int>(nodes.size()));
        nodes.push_back(close);
      } else {
        switch (e.kind) {
          case Element::kCharacters:
            node.kind = RegexNode::kCharacters;
            node.atom = e.atom;
            break;
          case Element::kLineStart: node.kind = RegexNode::kLineStart; break;
          case Element::kLineEnd: node.kind = RegexNode::kLineEnd; break;
          case Element::kWordBoundary: node.kind = RegexNode::kWordBoundary; break;
          case Element::kBackReference: node.kind = RegexNode::kBackReference; break;
          case Element::kGroup: break;
        }
        node.minCount = static_cast<std::uint8_t>(e.minCount);
        node.unbounded = e.unbounded;
        node.group = e.group;
        exits.push_back(entry);
        nodes.push_back(node);
      }
      entries.push_back(entry);
    }
    int after = static_cast<int>(nodes.size());
    for (size_t k = 0; k < entries.size(); ++k) {
      nodes[exits[k]].next = after;
      if (k + 1 < entries.size()) nodes[entries[k]].alternative = entries[k + 1];
    }
  }
}

// Calls visit(first, last) for the spans of characters an atom takes (an
// ill-formed byte is not among them).
template <typename Visit>
void forEachSpan(const RegexAtom& atom, const Regex& regex, Visit&& visit) {
  if (atom.set < 0) {
    if (atom.chars[0] != kNoCharacter) visit(atom.chars[0], atom.chars[0]);
    if (atom.chars[1] != atom.chars[0]) visit(atom.chars[1], atom.chars[1]);
    return;
  }
  const RegexSet& set = regex.sets[atom.set];
  for (char32_t c = 0; c < 256; ++c)
    if ((set.low[c >> 6] >> (c & 63)) & 1) visit(c, c);
  for (int r = set.rangeBegin; r < set.rangeEnd; ++r) visit(regex.ranges[r].first, regex.ranges[r].last);
}

// Fills in the atom's bits of the characters below U+0080 and whether it
// takes any other.
void describeAscii(RegexAtom& atom, const Regex& regex) {
  if (atom.set >= 0) {
    const RegexSet& set = regex.sets[atom.set];
    atom.bytes[0] = set.low[0];
    atom.bytes[1] = set.low[1];
    atom.bytes[2] = atom.bytes[3] = 0;
    atom.asciiOnly = set.low[2] == 0 && set.low[3] == 0 && set.rangeBegin == set.rangeEnd && !set.illFormed;
    return;
  }
  atom.bytes[0] = atom.bytes[1] = atom.bytes[2] = atom.bytes[3] = 0;
  atom.asciiOnly = true;
  for (char32_t c : atom.chars) {
    if (c < 0x80) {
      atom.bytes[c >> 6] |= std::uint64_t{1} << (c & 63);
    } else if (c != kNoCharacter) {
      atom.asciiOnly = false;
    }
  }
}

// Adds the first bytes of the characters an atom takes.
void addLeadBytes(const RegexAtom& atom, const Regex& regex, ByteSet& out) {
  forEachSpan(atom, regex, [&](char32_t first, char32_t last) {
    // The first byte grows with the character, through every value between.
    for (int b = leadByte(first); b <= leadByte(last); ++b) out[b] = true;
  });
  if (atom.set >= 0 && regex.sets[atom.set].illFormed)
    for (int b = 0x80; b < 256; ++b) out[b] = true;
}

// Adds the bytes that can be the first one a sequence consumes; returns
// whether the sequence can be passed without consuming anything.
bool addFirstBytes(const Sequence& sequence, const Regex& regex, ByteSet& out) {
  for (const Chain& chain : sequence) {
    bool passable = false;
    for (const Element& e : chain) {
      switch (e.kind) {
        case Element::kCharacters:
          addLeadBytes(regex.atoms[e.atom], regex, out);
          if (e.minCount == 0) passable = true;
          break;
        case Element::kBackReference:
          out.fill(true);
          passable = true;
          break;
        case Element::kGroup:
          if (addFirstBytes(e.inner, regex, out)) passable = true;
          break;
        default:
          passable = true;
          break;
      }
    }
    if (!passable) return false;
  }
  return true;
}

// How many characters an atom takes (an ill-formed byte counts as all of
// them at once).
long long atomSize(const RegexAtom& atom, const Regex& regex) {
  long long size = 0;
  forEachSpan(atom, regex, [&](char32_t first, char32_t last) { size += last - first + 1; });
  if (atom.set >= 0 && regex.sets[atom.set].illFormed) size += 128;
  return size;
}

// Picks the most selective character element that every match passes: a
// chain of one element at the top level or inside such a group.
void chooseRequiredAtom(const Sequence& sequence, const Regex& regex, int& best,
                        long long& bestSize) {
  for (const Chain& chain : sequence) {
    if (chain.size() != 1) continue;
    const Element& e = chain.front();
    if (e.kind == Element::kCharacters && e.minCount >= 1) {
      long long size = atomSize(regex.atoms[e.atom], regex);
      if (best < 0 || size <= bestSize) {
        best = e.atom;
        bestSize = size;
      }
    } else if (e.kind == Element::kGroup) {
      chooseRequiredAtom(e.inner, regex, best, bestSize);
    }
  }
}

int onlyMember(const ByteSet& set) {
  int found = -1;
  for (int c = 0; c < 256; ++c) {
    if (!set[c]) continue;
    if (found >= 0) return -1;
    found = c;
  }
  return found;
}

// The one character below U+0080 other than NUL that a set lacks, when it
// takes every other character and ill-formed byte; else -1.
int onlyMissingAscii(const Regex& regex, const RegexAtom& atom) {
  if (atom.set < 0) return -1;
  const RegexSet& set = regex.sets[atom.set];
  if (!set.illFormed || set.rangeEnd - set.rangeBegin != 1) return -1;
  const RegexRange& high = regex.ranges[set.rangeBegin];
  if (high.first != 256 || high.last != kLastCharacter) return -1;
  if (set.low[2] != ~std::uint64_t{0} || set.low[3] != ~std::uint64_t{0}) return -1;
  int missing = -1;
  for (int c = 1; c < 128; ++c) {
    if ((set.low[c >> 6] >> (c & 63)) & 1) continue;
    if (missing >= 0) return -1;
    missing = c;
  }
  return missing;
}

// ---------------------------------------------------------------------------
// Matching.

// A frame of the matcher's stack. count >= 0: a repetition's point, count is
// the number of bytes it kept last (whole characters; taken up, it keeps
// fewer) and aux the height of the capture trail. count < 0: a marker of an
// arrival, aux the number of ends reached before it.
struct Frame {
  int node;
  int pos;
  int count;
  int aux;
};

struct TrailEntry {
  int group;
  int start;
  int end;
};

// The last position a repetition's run was measured from, and where the run
// of its characters ends there.
struct RunCache {
  int from;
  int end;
};

// Storage that stays on the C++ stack for small patterns.
template <typename T, size_t N>
struct SmallBuffer {
  T local[N];
  std::unique_ptr<T[]> heap;
  T* data;
  explicit SmallBuffer(size_t size) {
    if (size <= N) {
      data = local;
    } else {
      heap.reset(new T[size]);
      data = heap.get();
    }
  }
};

// The searchable part of a text, read as characters. Character boundaries
// are where decoding from the text's start puts them: every well-formed
// sequence is one character and every other byte one of its own.
struct Text {
  const unsigned char* bytes;
  int n;

  std::string_view view() const { return {reinterpret_cast<const char*>(bytes), static_cast<size_t>(n)}; }

  // The character at pos < n; its byte length goes to length.
  char32_t at(int pos, int& length) const {
    const unsigned char b = bytes[pos];
    if (b < 0x80) {
      length = 1;
      return b;
    }
    return wideAt(pos, length);
  }

  char32_t wideAt(int pos, int& length) const {
    size_t i = static_cast<size_t>(pos);
    const char32_t c = nextCharacter(view(), i);
    length = static_cast<int>(i) - pos;
    if (length == 1 && c == kReplacementCharacter) return kIllFormed + bytes[pos];
    return c;
  }

  int lengthAt(int pos) const {
    if (bytes[pos] < 0x80) return 1;
    const size_t length = sequenceLength(view(), static_cast<size_t>(pos));
    return length == 0 ? 1 : static_cast<int>(length);
  }

  // Whether a character starts at pos < n.
  bool isBoundary(int pos) const {
    if (!isContinuationByte(bytes[pos])) return true;
    for (int lead = pos - 1; lead >= 0 && lead >= pos - 3; --lead) {
      if (isContinuationByte(bytes[lead])) continue;
      return static_cast<int>(sequenceLength(view(), static_cast<size_t>(lead))) <= pos - lead;
    }
    return true;
  }

  // Where the character that ends at the boundary pos > 0 starts.
  int previous(int pos) const {
    if (!isContinuationByte(bytes[pos - 1])) return pos - 1;
    for (int lead = pos - 2; lead >= 0 && lead >= pos - 4; --lead) {
      if (isContinuationByte(bytes[lead])) continue;
      return static_cast<int>(sequenceLength(view(), static_cast<size_t>(lead))) == pos - lead ? lead
                                                                                             : pos - 1;
    }
    return pos - 1;
  }
};

bool isWordByte(unsigned char c) {
  // Bytes from 80 up belong to characters that are no word characters.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The classes of the stretches of a searched text (from the search's start
// on), for heavy searches with back-references: two stretches of whole
// characters get the same class exactly when they hold the same characters
// under the back-references' case rule. An ill-formed byte, which matches
// nothing, is a class of its own. ranks[k][i] is the class of the 2^k
// characters from character i, made by doubling; a stretch of length L is
// known by the classes of its first and its last 2^k characters, 2^k <= L <
// 2^(k+1).
struct Stretches {
  int count = 0;                     // characters
  std::vector<int> character;        // byte offset (a character start, or the end) -> character
  std::vector<int> offset;           // character -> byte offset; count + 1 entries
  std::vector<int> illFormedBefore;  // character -> ill-formed characters before it
  std::vector<std::vector<int>> ranks;
};

// Texts longer than this (in bytes from the search's start) are searched
// without remembering failed arrivals when the pattern has back-references:
// the classes above take 4 bytes per character and level.
constexpr int kMaxClassedBytes = 1 << 16;
// Failed arrivals remembered per group text take one bit per byte of the
// text for each node and text; all of them together at most this many
// 64-bit words (16 MiB).
constexpr long long kMaxRecordWords = 2 * 1024 * 1024;

// x > 0.
int floorLog2(int x) { return 31 - __builtin_clz(static_cast<unsigned>(x)); }

// The finaliser of splitmix64: every bit of x reaches every bit of the hash.
std::uint64_t mix64(std::uint64_t x) {
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

struct RecordsHash {
  size_t operator()(const std::vector<std::uint64_t>& key) const {
    std::uint64_t h = 0;
    for (std::uint64_t x : key) h = mix64(h + x + 0x9E3779B97F4A7C15ULL);
    return static_cast<size_t>(h);
  }
};

struct Search {
  const Regex& re;
  const unsigned char* bytes;
  const int n;            // searchable length
  const int searchStart;  // 0-based start position, a character boundary
  const RegexAtom* atoms;
  long long steps = 0;   // work done: visits plus characters compared
  long long visits = 0;  // nodes tried and points taken up
  long long memoAfter;   // visits before failed arrivals are remembered
  const long long stepLimit;
  long long checkpoint;
  bool stopped = false;
  bool memoOn = false;
  int endCount = 0;
  SmallBuffer<Frame, 64> stack;
  SmallBuffer<RunCache, 8> runs;
  int groupStart[kMaxGroups + 1];
  int captureStart[kMaxGroups + 1];
  int captureEnd[kMaxGroups + 1];
  TrailEntry trail[kMaxGroups + 1];
  // Per memoised node: a union-find over the positions searchStart..n,
  // stored at index position - searchStart + 1 (index 0 is a sentinel). A
  // cell whose stamp is the node's current generation is a failed arrival
  // and points to the cell of the character boundary before it; any other
  // cell is an open one. `key` holds the start positions of the node's
  // groups with an alternative for which the marks were made; when they
  // change, the generation moves on and the marks are void.
  struct MemoCell {
    int parent;
    int stamp;
  };
  // A node whose continuation depends on group texts (Regex::memoRecords)
  // keeps its marks per texts instead, as bits by position: `records` holds
  // the classes of the texts now in force and `marks` their bits (null when
  // none were made yet). The bits of a word of positions come first, then a
  // summary: a bit per word that holds no open character start. The marks
  // of one group's texts are found in a table with open addressing, those of
  // several in a map.
  struct MemoSlot {
    std::vector<MemoCell> cells;
    std::vector<int> key;
    int generation = 1;
    int keyedGeneration = 0;  // the generation the marks below belong to
    // Search::recordsVersion and startsVersion when `marks` was looked up.
    unsigned recordsVersion = 0;
    unsigned startsVersion = 0;
    std::vector<std::uint64_t> records;
    std::uint64_t* marks = nullptr;
    std::vector<std::unique_ptr<std::uint64_t[]>> buffers;  // every text's marks
    std::vector<std::uint64_t> tableKeys;  // a power of two of them, kNoRecord where free
    std::vector<std::uint64_t*> tableMarks;
    std::unordered_map<std::vector<std::uint64_t>, std::uint64_t*, RecordsHash> byRecords;
  };
  static constexpr std::uint64_t kNoRecord = std::uint64_t{1} << 63;  // no class is this

  static size_t tableIndex(std::uint64_t key, size_t mask) {
    return static_cast<size_t>(mix64(key)) & mask;
  }

  static std::uint64_t* findMarks(const MemoSlot& memory) {
    if (memory.records.size() != 1) {
      auto found = memory.byRecords.find(memory.records);
      return found == memory.byRecords.end() ? nullptr : found->second;
    }
    if (memory.tableKeys.empty()) return nullptr;
    const size_t mask = memory.tableKeys.size() - 1;
    for (size_t at = tableIndex(memory.records[0], mask);; at = (at + 1) & mask) {
      if (memory.tableKeys[at] == memory.records[0]) return memory.tableMarks[at];
      if (memory.tableKeys[at] == kNoRecord) return nullptr;
    }
  }

  static void addMarks(MemoSlot& memory, std::uint64_t* marks) {
    if (memory.records.size() != 1) {
      memory.byRecords.emplace(memory.records, marks);
      return;
    }
    if (2 * (memory.buffers.size() + 1) > memory.tableKeys.size()) {  // at most half full
      std::vector<std::uint64_t> keys(std::max<size_t>(16, 2 * memory.tableKeys.size()), kNoRecord);
      std::vector<std::uint64_t*> values(keys.size(), nullptr);
      for (size_t k = 0; k < memory.tableKeys.size(); ++k) {
        if (memory.tableKeys[k] == kNoRecord) continue;
        size_t at = tableIndex(memory.tableKeys[k], keys.size() - 1);
        while (keys[at] != kNoRecord) at = (at + 1) & (keys.size() - 1);
        keys[at] = memory.tableKeys[k];
        values[at] = memory.tableMarks[k];
      }
      memory.tableKeys.swap(keys);
      memory.tableMarks.swap(values);
    }
    const size_t mask = memory.tableKeys.size() - 1;
    size_t at = tableIndex(memory.records[0], mask);
    while (memory.tableKeys[at] != kNoRecord) at = (at + 1) & mask;
    memory.tableKeys[at] = memory.records[0];
    memory.tableMarks[at] = marks;
  }
  // Tables that only heavy searches make, kept out of the way of light ones.
  struct Tables {
    std::vector<MemoSlot> memo;
    // Once failed arrivals are remembered, per node with a guard: for every
    // position from searchStart on, the last character start up to it whose
    // character the guard takes (searchStart - 1 when none), made on first
    // use.
    std::vector<std::vector<int>> guardTables;
    // Per position from searchStart on: see leastBackReferenceBytes.
    std::vector<int> leastBytes;
    Stretches stretches;  // made on first use
    // Bit per byte offset: set where no character starts (made with stretches).
    std::vector<std::uint64_t> inside;
    long long recordWords = 0;  // words taken by MemoSlot::buffers
  };
  std::unique_ptr<Tables> tables;
  Stretches* classes = nullptr;  // tables->stretches once made
  // Moves on whenever a group's text changes, so that a node's key is only
  // worked out again when it may have.
  unsigned recordsVersion = 1;
  unsigned startsVersion = 1;  // the same for the groups' start positions
  Tables& made() {
    if (!tables) tables.reset(new Tables);
    return *tables;
  }

  Search(const Regex& regex, const Text& searched, int start, long long memoAfterVisits,
         long long limit)
      : re(regex), bytes(searched.bytes), n(searched.n), searchStart(start),
        atoms(regex.atoms.data()),
        memoAfter(memoAfterVisits), stepLimit(limit), checkpoint(std::min(memoAfterVisits, limit)),
        stack(static_cast<size_t>(regex.maxDepth) + 1),
        runs(static_cast<size_t>(regex.runCount)) {
    for (int k = 0; k < regex.runCount; ++k) runs.data[k] = {-1, -1};
  }

  Text text() const { return {bytes, n}; }

  bool takes(const RegexAtom& atom, char32_t c) const {
    return atomTakes(atom, re.sets.data(), re.ranges.data(), c);
  }

  // Whether the atom takes the character at pos < n; if so, its byte length
  // goes to length.
  bool takesAt(const RegexAtom& atom, int pos, int& length) const {
    const unsigned char b = bytes[pos];
    if (takesByte(atom, b)) {
      length = 1;
      return true;
    }
    if (b < 0x80 || atom.asciiOnly) return false;
    return takes(atom, text().wideAt(pos, length));
  }

  // Called when the step count passes the checkpoint. Returns false when the
  // search has to stop. Turns the memory of failed arrivals on once enough
  // nodes were visited (characters scanned alone do not turn it on).
  bool passCheckpoint() {
    if (steps > stepLimit) {
      stopped = true;
      return false;
    }
    checkpoint = stepLimit;
    if (!memoOn && re.memoCount > 0 &&
        static_cast<long long>(re.memoCount) * (n - searchStart + 2) <= kMemoCells &&
        (!re.hasBackReferences || n - searchStart <= kMaxClassedBytes)) {
      if (visits < memoAfter) {
        long long wait = memoAfter - visits;
        if (wait < stepLimit - steps) checkpoint = steps + wait;
      } else {
        made().memo.resize(re.memoCount);
        made().guardTables.resize(re.guardCount);
        memoOn = true;
      }
    }
    return true;
  }

  // The node's memory, emptied when the groups of its context now start
  // elsewhere than when its marks were made.
  MemoSlot& memoFor(int slot) {
    MemoSlot& memory = tables->memo[slot];
    const int* groups = re.memoContext.data() + re.memoContextBegin[slot];
    size_t count = memory.key.size();
    bool same = true;
    for (size_t k = 0; k < count; ++k) {
      if (memory.key[k] != groupStart[groups[k]]) {
        memory.key[k] = groupStart[groups[k]];
        same = false;
      }
    }
    if (!same) ++memory.generation;
    return memory;
  }

  // Records the starts of the node's context groups, on the first marks.
  void takeContext(int slot) {
    MemoSlot& memory = tables->memo[slot];
    const int* groups = re.memoContext.data() + re.memoContextBegin[slot];
    int count = re.memoContextBegin[slot + 1] - re.memoContextBegin[slot];
    for (int k = 0; k < count; ++k) memory.key.push_back(groupStart[groups[k]]);
  }

  bool keyed(int slot) const { return re.memoRecordsBegin[slot + 1] > re.memoRecordsBegin[slot]; }

  // The marks of a keyed node for the group texts now in force.
  std::uint64_t* recordMarks(int slot) {
    MemoSlot& memory = tables->memo[slot];
    if (memory.recordsVersion == recordsVersion && memory.startsVersion == startsVersion)
      return memory.marks;
    memory.startsVersion = startsVersion;
    memoFor(slot);
    if (memory.key.empty()) takeContext(slot);
    bool changed = memory.keyedGeneration != memory.generation;
    if (changed) {  // the marks were made with other starts
      const long long words = static_cast<long long>(memory.buffers.size()) * marksWords();
      tables->recordWords -= words;
      steps += words;
      memory.buffers.clear();
      memory.tableKeys.clear();
      memory.tableMarks.clear();
      memory.byRecords.clear();
      memory.keyedGeneration = memory.generation;
    }
    memory.recordsVersion = recordsVersion;
    const int begin = re.memoRecordsBegin[slot];
    const int end = re.memoRecordsBegin[slot + 1];
    if (memory.records.size() != static_cast<size_t>(end - begin))
      memory.records.assign(static_cast<size_t>(end - begin), 0);
    for (int k = begin; k < end; ++k) {
      const int g = re.memoRecords[k];
      const std::uint64_t text =
          captureStart[g] < 0 ? ~std::uint64_t{0} : stretchClass(captureStart[g], captureEnd[g]);
      if (memory.records[k - begin] != text) {
        memory.records[k - begin] = text;
        changed = true;
      }
    }
    if (changed || memory.marks == nullptr) memory.marks = findMarks(memory);
    return memory.marks;
  }

  // The words of one text's marks: the bits (one word per 64 positions),
  // then their summary.
  int bitWords() const { return (n - searchStart) / 64 + 1; }
  long long marksWords() const { return bitWords() + bitWords() / 64 + 1; }

  bool memoFailed(int slot, int pos) {
    if (keyed(slot)) {
      const std::uint64_t* marks = recordMarks(slot);
      const int x = pos - searchStart;
      return marks != nullptr && (marks[x >> 6] >> (x & 63)) & 1;
    }
    const MemoSlot& memory = memoFor(slot);
    return !memory.cells.empty() &&
           memory.cells[pos - searchStart + 1].stamp == memory.generation;
  }

  void memoMarkFailed(int slot, int pos) {
    if (keyed(slot)) {
      std::uint64_t* bits = recordMarks(slot);
      if (bits == nullptr) {
        stretches();  // the bits of the character starts come with them
        const long long words = marksWords();
        if (tables->recordWords + words > kMaxRecordWords) return;  // not remembered
        MemoSlot& memory = tables->memo[slot];
        memory.buffers.emplace_back(new std::uint64_t[static_cast<size_t>(words)]());
        bits = memory.buffers.back().get();
        addMarks(memory, bits);
        memory.marks = bits;
        tables->recordWords += words;
        steps += words;
      }
      const int x = pos - searchStart;
      const int word = x >> 6;
      bits[word] |= std::uint64_t{1} << (x & 63);
      if ((bits[word] | tables->inside[word]) == ~std::uint64_t{0})
        bits[bitWords() + (word >> 6)] |= std::uint64_t{1} << (word & 63);
      return;
    }
    MemoSlot& memory = memoFor(slot);
    if (memory.cells.empty()) {
      memory.cells.assign(static_cast<size_t>(n - searchStart) + 2, MemoCell{0, 0});
      steps += static_cast<long long>(memory.cells.size());
      takeContext(slot);
    }
    int x = pos - searchStart + 1;
    int before = pos > searchStart ? text().previous(pos) - searchStart + 1 : 0;
    memory.cells[x] = {before, memory.generation};
  }

  // The largest character start <= pos (itself one) whose arrival is not
  // known to fail (searchStart - 1 when there is none).
  int memoLastOpen(int slot, int pos) {
    if (keyed(slot)) return lastOpenByBits(recordMarks(slot), pos);
    MemoSlot& memory = memoFor(slot);
    if (memory.cells.empty()) return pos;
    MemoCell* cells = memory.cells.data();
    const int generation = memory.generation;
    int x = pos - searchStart + 1;
    for (;;) {
      MemoCell& cell = cells[x];
      if (cell.stamp != generation) break;
      const MemoCell& up = cells[cell.parent];
      if (up.stamp != generation) {
        x = cell.parent;
        break;
      }
      cell.parent = up.parent;  // path halving
      x = up.parent;
    }
    return x - 1 + searchStart;
  }

  // memoLastOpen over marks kept as bits: the summary passes over 64 words
  // at a time.
  int lastOpenByBits(const std::uint64_t* bits, int pos) {
    if (bits == nullptr || pos < searchStart) return pos;  // a guard found no character
    const std::uint64_t* inside = tables->inside.data();  // made with the first marks
    const std::uint64_t* summary = bits + bitWords();
    const int x = pos - searchStart;
    int word = x >> 6;
    std::uint64_t open = ~(bits[word] | inside[word]) & upTo(x & 63);
    if (open == 0) {
      // The last word before `word` with an open position.
      int at = word - 1;
      for (;;) {
        ++steps;
        if (at < 0) return searchStart - 1;
        const std::uint64_t words = ~summary[at >> 6] & upTo(at & 63);
        if (words != 0) {
          word = (at & ~63) + highestBit(words);
          break;
        }
        at = (at & ~63) - 1;
      }
      open = ~(bits[word] | inside[word]);
    }
    return searchStart + word * 64 + highestBit(open);
  }

  static std::uint64_t upTo(int bit) {
    return bit == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << bit) - 1;
  }
  static int highestBit(std::uint64_t x) { return 63 - __builtin_clzll(x); }

  // The stretch classes of the text, and the bits of the byte offsets where
  // no character starts.
  Stretches& stretches() {
    if (classes == nullptr) makeStretches();
    return *classes;
  }

  void makeStretches() {
    Tables& t = made();
    Stretches& st = t.stretches;
    classes = &st;
    const int length = n - searchStart;
    st.character.assign(static_cast<size_t>(length) + 1, 0);
    t.inside.assign(static_cast<size_t>(length) / 64 + 1, 0);
    // Level 0: equal folded characters share a class; every ill-formed
    // byte has one of its own.
    std::vector<std::uint64_t> keys;
    st.illFormedBefore.push_back(0);
    for (int p = searchStart; p < n;) {
      int width;
      const char32_t c = text().at(p, width);
      st.character[p - searchStart] = st.count;
      for (int k = 1; k < width; ++k) {
        const int x = p + k - searchStart;
        t.inside[x >> 6] |= std::uint64_t{1} << (x & 63);
      }
      st.offset.push_back(p - searchStart);
      const bool illFormed = c >= kIllFormed;
      keys.push_back(illFormed ? (std::uint64_t{1} << 40) + static_cast<std::uint64_t>(st.count)
                               : static_cast<std::uint64_t>(folded(c)));
      st.illFormedBefore.push_back(st.illFormedBefore.back() + (illFormed ? 1 : 0));
      ++st.count;
      p += width;
    }
    st.character[length] = st.count;
    st.offset.push_back(length);
    st.ranks.push_back(rankKeys(keys));
    steps += length;
  }

  // Dense classes for keys: equal keys get the same number.
  std::vector<int> rankKeys(const std::vector<std::uint64_t>& keys) {
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    std::vector<int> ranks(keys.size());
    int rank = -1;
    for (size_t k = 0; k < order.size(); ++k) {
      if (k == 0 || keys[order[k]] != keys[order[k - 1]]) ++rank;
      ranks[order[k]] = rank;
    }
    steps += static_cast<long long>(keys.size()) * (floorLog2(static_cast<int>(keys.size()) + 1) + 1);
    return ranks;
  }

  // The classes of the stretches of 2^k characters.
  const std::vector<int>& rankLevel(int k) {
    Stretches& st = stretches();
    if (k < static_cast<int>(st.ranks.size())) return st.ranks[k];
    return makeRankLevel(k);
  }

  const std::vector<int>& makeRankLevel(int k) {
    Stretches& st = *classes;
    while (static_cast<int>(st.ranks.size()) <= k) {
      const int half = 1 << (st.ranks.size() - 1);
      const std::vector<int>& below = st.ranks.back();
      const int count = st.count - 2 * half + 1;
      std::vector<std::uint64_t> keys(static_cast<size_t>(std::max(count, 0)));
      for (int i = 0; i < count; ++i)
        keys[i] = (static_cast<std::uint64_t>(below[i]) << 32) | static_cast<std::uint64_t>(below[i + half]);
      st.ranks.push_back(rankKeys(keys));
    }
    return st.ranks[k];
  }

  // Whether the `length` characters from character a and from character b
  // are the same.
  bool sameStretch(int a, int b, int length) {
    const int k = floorLog2(length);
    const std::vector<int>& ranks = rankLevel(k);
    const int tail = length - (1 << k);
    return ranks[a] == ranks[b] && ranks[a + tail] == ranks[b + tail];
  }

  // The class of the text between the character starts `from` and `to`, as
  // a number: length and the classes of its two ends.
  std::uint64_t stretchClass(int from, int to) {
    Stretches& st = stretches();
    const int a = st.character[from - searchStart];
    const int length = st.character[to - searchStart] - a;
    if (length == 0) return 0;
    const int k = floorLog2(length);
    const std::vector<int>& ranks = rankLevel(k);
    return (static_cast<std::uint64_t>(length) << 42) |
           (static_cast<std::uint64_t>(ranks[a]) << 21) |
           static_cast<std::uint64_t>(ranks[a + length - (1 << k)]);
  }

  int runEnd(const RegexNode& node, int pos) {
    RunCache& cache = runs.data[node.runSlot];
    if (cache.from >= 0 && pos >= cache.from && pos <= cache.end) return cache.end;
    int end;
    if (node.stopByte >= 0 && cache.from < pos) {  // no measured run ahead
      const void* stop = std::memchr(bytes + pos, node.stopByte, static_cast<size_t>(n - pos));
      end = stop == nullptr ? n : static_cast<int>(static_cast<const unsigned char*>(stop) - bytes);
      steps += end - pos;
    } else {
      const RegexAtom& atom = atoms[node.atom];
      end = pos;
      if (atom.asciiOnly) {
        while (end < n && takesByte(atom, bytes[end])) {
          if (end == cache.from) {
            end = cache.end;
            break;
          }
          ++end;
          ++steps;
        }
      } else {
        int length;
        while (end < n && takesAt(atom, end, length)) {
          if (end == cache.from) {
            end = cache.end;
            break;
          }
          end += length;
          ++steps;
        }
      }
    }
    cache = {pos, end};
    return end;
  }

  // The last position in low..at whose byte is `one` (or `other`), or one
  // below low; eight bytes are looked at a time.
  template <bool kTwo>
  int lastOfBytes(int at, int low, unsigned char one, unsigned char other) const {
    const std::uint64_t ones = 0x0101010101010101ULL;
    const std::uint64_t highs = 0x8080808080808080ULL;
    const std::uint64_t first = ones * one;
    const std::uint64_t second = ones * other;
    while (at - 7 >= low) {
      std::uint64_t word;
      std::memcpy(&word, bytes + at - 7, 8);
      std::uint64_t x = word ^ first;
      std::uint64_t hits = (x - ones) & ~x;
      if (kTwo) {
        std::uint64_t y = word ^ second;
        hits |= (y - ones) & ~y;
      }
      if (hits & highs) break;  // a hit among them
      at -= 8;
    }
    if (kTwo) {
      while (at >= low && bytes[at] != one && bytes[at] != other) --at;
    } else {
      while (at >= low && bytes[at] != one) --at;
    }
    return at;
  }

  // The last character start in low..from (both of them character starts)
  // whose character the node's guard takes (low - 1 when there is none). The
  // end of the text holds no character. Guards of characters below U+0080
  // are looked for byte by byte (such a byte is always a whole character),
  // those of one or two such characters eight bytes at a time.
  int lastGuarded(const RegexNode& node, int from, int low) {
    if (memoOn || !node.guardAscii) return lastGuardedByTableOrCharacter(node, from, low);
    int at = from < n ? from : n - 1;
    steps += at - low + 1 > 0 ? (at - low + 1) / 8 + 1 : 1;
    if (node.guardBytes[1] >= 0) {
      at = lastOfBytes<true>(at, low, static_cast<unsigned char>(node.guardBytes[0]),
                             static_cast<unsigned char>(node.guardBytes[1]));
    } else if (node.guardBytes[0] >= 0) {
      at = lastOfBytes<false>(at, low, static_cast<unsigned char>(node.guardBytes[0]),
                              static_cast<unsigned char>(node.guardBytes[0]));
    } else {
      const RegexAtom& guard = atoms[node.guard];
      while (at >= low && !takesByte(guard, bytes[at])) --at;
    }
    return at < low ? low - 1 : at;
  }

  // lastGuarded for the other guards, and for every guard once failed
  // arrivals are remembered.
  int lastGuardedByTableOrCharacter(const RegexNode& node, int from, int low);

  bool wordBoundary(int pos) const {
    bool after = pos < n && isWordByte(bytes[pos]);
    if (pos == searchStart) return after;
    bool before = isWordByte(bytes[pos - 1]);
    return before != after;
  }

  // Back-references compare characters under the case rule.
  char32_t folded(char32_t c) const {
    if (!re.foldCase) return c;
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c < 0x80) return c;
    for (const auto& [lower, upper] : re.accentPairs)
      if (c == lower) return upper;
    return c;
  }

  // The fewest bytes that the text from `from` to `to` (character starts)
  // can match as a back-reference: every character counts the shorter of
  // its two cases. Made on first use from a table over the whole text.
  int leastBackReferenceBytes(int from, int to) {
    std::vector<int>& leastBytes = made().leastBytes;
    if (leastBytes.empty()) {
      leastBytes.assign(static_cast<size_t>(n - searchStart) + 1, 0);
      for (int p = searchStart; p < n;) {
        int length;
        const char32_t c = text().at(p, length);
        int least = length;
        for (const auto& [lower, upper] : re.accentPairs) {
          if (c == lower) least = std::min(least, utf8Length(upper));
          if (c == upper) least = std::min(least, utf8Length(lower));
        }
        for (int k = 1; k <= length; ++k) leastBytes[p + k - searchStart] = leastBytes[p - searchStart] + least;
        p += length;
      }
      steps += n - searchStart;
    }
    return leastBytes[to - searchStart] - leastBytes[from - searchStart];
  }

  // Where the text of group g, repeated at pos, ends; -1 when it does not
  // match there.
  int backReferenceEnd(int g, int pos) {
    int earlier = captureStart[g];
    const int earlierEnd = captureEnd[g];
    if (memoOn) {
      // Heavy searches compare by class, at once.
      ++steps;
      const Stretches& st = stretches();
      const int a = st.character[earlier - searchStart];
      const int b = st.character[earlierEnd - searchStart];
      if (st.illFormedBefore[b] != st.illFormedBefore[a]) return -1;
      const int at = st.character[pos - searchStart];
      if (at + (b - a) > st.count || !sameStretch(a, at, b - a)) return -1;
      return searchStart + st.offset[at + (b - a)];
    }
    // A text too short for it fails at once.
    if (earlierEnd - earlier > n - pos &&
        (!re.foldChangesLength || leastBackReferenceBytes(earlier, earlierEnd) > n - pos))
      return -1;
    while (earlier < earlierEnd) {
      if (pos >= n) return -1;
      ++steps;
      int recordedLength;
      int length;
      const char32_t recorded = text().at(earlier, recordedLength);
      const char32_t here = text().at(pos, length);
      if (recorded >= kIllFormed || here >= kIllFormed || folded(recorded) != folded(here)) return -1;
      earlier += recordedLength;
      pos += length;
    }
    return pos;
  }

  // Tries one start position; returns the selected match's length or -1.
  int attempt(int s);
};

int Search::lastGuardedByTableOrCharacter(const RegexNode& node, int from, int low) {
  if (from >= n) {
    if (n <= low) return low - 1;
    from = text().previous(n);
  }
  int at = from;
  const RegexAtom& guard = atoms[node.guard];
  if (memoOn) {
    // Heavy searches give back over the same stretches again and again.
    std::vector<int>& table = tables->guardTables[node.guardSlot];
    if (table.empty()) {
      table.resize(static_cast<size_t>(n - searchStart));
      int last = searchStart - 1;
      for (int p = searchStart; p < n;) {
        int length;
        if (takes(guard, text().at(p, length))) last = p;
        for (int k = 0; k < length; ++k) table[p + k - searchStart] = last;
        p += length;
      }
      steps += n - searchStart;
    }
    ++steps;
    int found = at >= searchStart ? table[at - searchStart] : searchStart - 1;
    return found < low ? low - 1 : found;
  }
  for (;;) {
    ++steps;
    int length;
    if (takesAt(guard, at, length)) return at;
    if (at <= low) return low - 1;
    at = text().previous(at);
  }
}

int Search::attempt(int s) {
  const RegexNode* nodes = re.nodes.data();
  Frame* frames = stack.data;
  const bool backReferences = re.hasBackReferences;
  const bool shortest = re.shortest;
  int sp = 0;
  int trailTop = 0;
  int best = -1;
  if (backReferences) {
    for (int g = 0; g <= re.groupCount; ++g) captureStart[g] = -1;
    ++recordsVersion;
  }

  enum Step { kRun, kFail, kPop };
  Step step = kRun;
  int i = 0;
  int pos = s;
  for (;;) {
    ++visits;
    if (++steps > checkpoint && !passCheckpoint()) return best;
    if (step == kRun) {
      const RegexNode& node = nodes[i];
      if (node.memoSlot >= 0 && memoOn) {
        if (memoFailed(node.memoSlot, pos)) {
          step = kPop;  // known to run out without reaching the end
          continue;
        }
        frames[sp++] = {i, pos, -1, endCount};
      }
      switch (node.kind) {
        case RegexNode::kCharacters: {
          // end: behind the characters taken; least: behind the fewest the
          // node may keep.
          int end = pos;
          int length = 0;
          if (node.unbounded) {
            end = runEnd(node, pos);
          } else if (pos < n && takesAt(atoms[node.atom], pos, length)) {
            end = pos + length;
          }
          int least = pos;
          if (node.minCount > 0) {
            if (end == pos) {
              step = kFail;
              break;
            }
            least = node.unbounded ? pos + text().lengthAt(pos) : end;
          }
          if (node.guard >= 0) {
            end = lastGuarded(node, end, least);
            if (end < least) {
              step = kPop;  // the next node fails for every count
              break;
            }
          }
          if (end > least) frames[sp++] = {i, pos, end - pos, trailTop};
          pos = end;
          i = node.next;
          break;
        }
        case RegexNode::kSequence: {
          const RegexAtom* atom = atoms + node.atom;
          const RegexAtom* const last = atom + node.length;
          int at = pos;
          if (node.asciiLiterals) {
            // Eight bytes at a time: a byte from 80 up never gives an ASCII value.
            const int length = node.length;
            const unsigned char* mask = re.literalTest.data() + node.atom;
            const unsigned char* value = mask + re.literalTest.size() / 2;
            const unsigned char* here = bytes + pos;
            int k = 0;
            if (length <= n - pos) {
              for (; k + 8 <= length; k += 8) {
                std::uint64_t t, m, v;
                std::memcpy(&t, here + k, 8);
                std::memcpy(&m, mask + k, 8);
                std::memcpy(&v, value + k, 8);
                if ((t | m) != v) break;
              }
              while (k < length && (here[k] | mask[k]) == value[k]) ++k;
            }
            if (k < length) {
              step = kFail;
              break;
            }
            pos += length;
            i = node.next;
            break;
          }
          if (node.asciiOnly) {
            // One byte per character, and bytes from 80 up fail.
            if (node.length <= n - pos) {
              while (atom < last) {
                const unsigned char b = bytes[at];
                if (!takesByte(*atom, b)) break;
                ++at;
                ++atom;
              }
            }
          } else {
            int length;
            while (atom < last && at < n && takesAt(*atom, at, length)) {
              at += length;
              ++atom;
            }
          }
          if (atom < last) {
            step = kFail;
            break;
          }
          pos = at;
          i = node.next;
          break;
        }
        case RegexNode::kLineStart:
          if (pos == searchStart || bytes[pos - 1] == '\n') {
            i = node.next;
          } else {
            step = kFail;
          }
          break;
        case RegexNode::kLineEnd:
          if (pos == n || (pos + 1 < n && bytes[pos] == '\r' && bytes[pos + 1] == '\n')) {
            i = node.next;
          } else {
            step = kFail;
          }
          break;
        case RegexNode::kWordBoundary:
          if (wordBoundary(pos)) {
            i = node.next;
          } else {
            step = kFail;
          }
          break;
        case RegexNode::kGroupOpen:
          groupStart[node.group] = pos;
          ++startsVersion;
          i = node.next;
          break;
        case RegexNode::kGroupClose:
          if (backReferences) {
            int g = node.group;
            trail[trailTop++] = {g, captureStart[g], captureEnd[g]};
            captureStart[g] = groupStart[g];
            captureEnd[g] = pos;
            ++recordsVersion;
          }
          i = node.next;
          break;
        case RegexNode::kBackReference: {
          int g = node.group;
          if (g > re.groupCount || captureStart[g] < 0 || captureEnd[g] == captureStart[g]) {
            step = kFail;
            break;
          }
          int end = backReferenceEnd(g, pos);
          if (end < 0) {
            step = kFail;
            break;
          }
          pos = end;
          i = node.next;
          break;
        }
        case RegexNode::kEnd: {
          ++endCount;
          int length = pos - s;
          if (length > 0) {
            if (best < 0 || (shortest ? length < best : length > best)) {
              best = length;
            } else {
              return best;  // the first further match that is not better
            }
          }
          step = kPop;
          break;
        }
      }
    } else if (step == kFail) {
      // pos is where the failed element started.
      for (;;) {
        const RegexNode& node = nodes[i];
        if (node.alternative >= 0) {
          i = node.alternative;
          step = kRun;
          break;
        }
        if (node.enclosing < 0) {
          step = kPop;
          break;
        }
        i = node.enclosing;  // the group fails as a whole
        pos = groupStart[nodes[i].group];
      }
    } else {
      for (;;) {
        if (sp == 0) return best;
        Frame& frame = frames[sp - 1];
        if (frame.count < 0) {
          if (frame.aux == endCount) {
            memoMarkFailed(nodes[frame.node].memoSlot, frame.pos);
          }
          --sp;
          continue;
        }
        const RegexNode& node = nodes[frame.node];
        // The point keeps one character fewer than last time.
        int count = text().previous(frame.pos + frame.count) - frame.pos;
        // The bytes of the fewest characters the node may keep.
        const int least = node.minCount > 0 ? text().lengthAt(frame.pos) : 0;
        // The group texts of the point (the next node's memory may depend on them).
        if (backReferences && trailTop > frame.aux) {
          while (trailTop > frame.aux) {
            const TrailEntry& undo = trail[--trailTop];
            captureStart[undo.group] = undo.start;
            captureEnd[undo.group] = undo.end;
          }
          ++recordsVersion;
        }
        const int memoSlot = memoOn ? nodes[node.next].memoSlot : -1;
        if (memoSlot < 0) {
          if (node.guard >= 0)
            count = lastGuarded(node, frame.pos + count, frame.pos + least) - frame.pos;
        } else {
          for (;;) {
            count = memoLastOpen(memoSlot, frame.pos + count) - frame.pos;
            if (count < least || node.guard < 0) break;
            int guarded = lastGuarded(node, frame.pos + count, frame.pos + least) - frame.pos;
            if (guarded == count) break;
            count = guarded;
          }
        }
        if (count < least) {
          --sp;
          continue;
        }
        pos = frame.pos + count;
        i = node.next;
        if (count > least) {
          frame.count = count;
        } else {
          --sp;
        }
        step = kRun;
        break;
      }
    }
  }
}

}  // namespace

Regex compileRegex(std::string_view pattern, const CodePage& codePage) {
  Regex regex;
  if (pattern.empty()) return regex;
  Parser p;
  p.pattern = pattern;
  p.codePage = &codePage;
  // At most one atom per character of the pattern, one class per "[" or ".".
  p.atoms.reserve(pattern.size());
  const size_t classes = static_cast<size_t>(std::count(pattern.begin(), pattern.end(), '[') +
                                             std::count(pattern.begin(), pattern.end(), '.'));
  p.sets.reserve(classes);
  p.ranges.reserve(classes);
  Sequence root;
  parseSequence(p, root, false);
  if (!p.ok || !p.hasElement) return regex;

  if (!p.caseSensitive) {
    for (RegexAtom& atom : p.atoms) {
      const char32_t c = atom.chars[0];
      if (atom.set >= 0 || c == kNoCharacter) continue;
      const char32_t upper = upperCaseCharacter(c, codePage);
      atom.chars[1] = upper != c ? upper : lowerCaseCharacter(c, codePage);
    }
  }

  regex.shortest = p.shortest;
  regex.groupCount = p.groups;
  regex.sets = std::move(p.sets);
  regex.ranges = std::move(p.ranges);
  regex.atoms = std::move(p.atoms);
  const size_t atomCount = regex.atoms.size();
  regex.literalTest.assign(2 * atomCount, 0);
  for (size_t k = 0; k < atomCount; ++k) {
    describeAscii(regex.atoms[k], regex);
    unsigned char& mask = regex.literalTest[k];
    mask = 0xFF;  // with value 0: no byte
    asciiLiteralBits(regex.atoms[k], mask, regex.literalTest[atomCount + k]);
  }
  emitSequence(root, -1, regex);
  RegexNode end;
  end.kind = RegexNode::kEnd;
  regex.nodes.push_back(end);

  // A back-reference to a group that no path has closed when it is reached
  // (a group the pattern does not have, a later group, a group around it)
  // never matches; it gets a group number beyond them all. Only the others
  // make the pattern one with back-references. lastReader[g]: the last node
  // that reads group g.
  const int nodeCount = static_cast<int>(regex.nodes.size());
  std::vector<int> closeAt(static_cast<size_t>(regex.groupCount) + 1, nodeCount);
  std::vector<int> lastReader(static_cast<size_t>(regex.groupCount) + 1, -1);
  for (int k = 0; k < nodeCount; ++k) {
    RegexNode& node = regex.nodes[k];
    if (node.kind == RegexNode::kGroupClose) closeAt[node.group] = k;
    if (node.kind != RegexNode::kBackReference) continue;
    if (node.group > regex.groupCount || closeAt[node.group] > k) {
      node.group = kMaxGroups + 1;
    } else {
      lastReader[node.group] = k;
      regex.hasBackReferences = true;
    }
  }
  if (regex.hasBackReferences && !p.caseSensitive) {
    regex.foldCase = true;
    regex.accentPairs = codePage.accentPairs;
    for (const auto& [lower, upper] : codePage.accentPairs)
      if (utf8Length(lower) != utf8Length(upper)) regex.foldChangesLength = true;
  }

  // Arrivals worth remembering: the node after a repetition. Its
  // continuation depends on nothing but the node, the position, the start
  // positions of the groups around it that have an alternative after them
  // (a failure inside them goes back there) or whose text a later
  // back-reference reads, and the texts of the groups closed before it that
  // a later back-reference reads. Paths only go forward through the nodes,
  // so no other group can hold a text there.
  int repetitions = 0;
  regex.memoContextBegin.push_back(0);
  regex.memoRecordsBegin.push_back(0);
  for (RegexNode& node : regex.nodes) {
    if (node.kind != RegexNode::kCharacters) continue;
    if (node.unbounded) {
      node.runSlot = regex.runCount++;
      node.stopByte = onlyMissingAscii(regex, regex.atoms[node.atom]);
    }
    if (!node.unbounded && node.minCount == 1) continue;
    ++repetitions;
    const int targetIndex = node.next;
    RegexNode& target = regex.nodes[targetIndex];
    if (target.kind == RegexNode::kEnd || target.memoSlot >= 0) continue;
    target.memoSlot = regex.memoCount++;
    // The ")" of a group that is read later holds the text from its start.
    if (target.kind == RegexNode::kGroupClose && lastReader[target.group] >= targetIndex)
      regex.memoContext.push_back(target.group);
    for (int g = target.enclosing; g >= 0; g = regex.nodes[g].enclosing) {
      const RegexNode& open = regex.nodes[g];
      if (open.alternative >= 0 || lastReader[open.group] >= targetIndex)
        regex.memoContext.push_back(open.group);
    }
    regex.memoContextBegin.push_back(static_cast<int>(regex.memoContext.size()));
    for (int g = 1; g <= regex.groupCount; ++g)
      if (closeAt[g] < targetIndex && lastReader[g] >= targetIndex) regex.memoRecords.push_back(g);
    regex.memoRecordsBegin.push_back(static_cast<int>(regex.memoRecords.size()));
  }
  regex.maxDepth = repetitions + regex.memoCount;

  // Give-backs that leave the next node a character it cannot take fail at
  // once and come straight back: when nothing else can happen on that
  // failure (no alternative, no group around with an alternative after it),
  // skip them.
  for (RegexNode& node : regex.nodes) {
    if (node.kind != RegexNode::kCharacters || (!node.unbounded && node.minCount == 1)) continue;
    const RegexNode& target = regex.nodes[node.next];
    if ((target.kind != RegexNode::kSequence &&
         (target.kind != RegexNode::kCharacters || target.minCount != 1)) ||
        target.alternative >= 0)
      continue;
    bool straightBack = true;
    for (int g = target.enclosing; g >= 0; g = regex.nodes[g].enclosing) {
      if (regex.nodes[g].alternative >= 0) straightBack = false;
    }
    if (!straightBack) continue;
    node.guard = target.atom;
    node.guardSlot = regex.guardCount++;
    const RegexAtom& guard = regex.atoms[target.atom];
    int members = 0;
    bool ascii = true;
    forEachSpan(guard, regex, [&](char32_t first, char32_t last) {
      if (last >= 0x80) ascii = false;
      for (char32_t c = std::max<char32_t>(first, 1); c <= last && c < 0x80; ++c) {
        if (members < 2) node.guardBytes[members] = static_cast<int>(c);
        ++members;
      }
    });
    if (guard.set >= 0 && regex.sets[guard.set].illFormed) ascii = false;
    node.guardAscii = ascii;
    if (!ascii || members > 2) node.guardBytes[0] = node.guardBytes[1] = -1;
  }

  regex.anchored = !root.empty() && root.front().size() == 1 &&
                   root.front().front().kind == Element::kLineStart;
  ByteSet first{};
  addFirstBytes(root, regex, first);
  int firstSize = 0;
  for (bool member : first) firstSize += member ? 1 : 0;
  regex.filterFirst = firstSize < 200;
  regex.firstBytes = first;
  regex.firstByte = onlyMember(first);

  int required = -1;
  long long requiredSize = 0;
  if (!regex.anchored && regex.firstByte < 0)  // the only searches that use it
    chooseRequiredAtom(root, regex, required, requiredSize);
  if (required >= 0 && requiredSize <= 3) {
    ByteSet leads{};
    addLeadBytes(regex.atoms[required], regex, leads);
    for (int c = 1; c < 256; ++c)
      if (leads[c]) regex.requiredBytes.push_back(static_cast<unsigned char>(c));
  }

  regex.valid = true;
  return regex;
}

bool regexIsValid(const Regex& regex) { return regex.valid; }

RegexMatch regexSearch(const Regex& regex, std::string_view text, int start) {
  RegexBudget budget{kRegexSearchSteps};
  return regexSearchRememberingAfter(regex, text, start, kMemoAfterVisits, budget);
}

RegexMatch regexSearch(const Regex& regex, std::string_view text, int start, RegexBudget& budget) {
  return regexSearchRememberingAfter(regex, text, start, kMemoAfterVisits, budget);
}

RegexMatch regexSearchRememberingAfter(const Regex& regex, std::string_view text, int start,
                                       long long visits, RegexBudget& budget) {
  if (!regex.valid) return {};
  size_t size = text.size();
  if (const void* nul = std::memchr(text.data(), 0, size))
    size = static_cast<size_t>(static_cast<const char*>(nul) - text.data());
  if (size > kMaxText) size = kMaxText;
  const int n = static_cast<int>(size);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const Text searched{bytes, n};
  int first = start <= 0 ? 0 : start - 1;
  if (first >= n) return {};
  while (!searched.isBoundary(first))
    if (++first >= n) return {};

  // Every match holds a character that begins with one of the required
  // bytes. (Patterns that only start at line starts or at one known byte
  // have none: they find out as fast by trying.)
  if (!regex.requiredBytes.empty()) {
    bool found = false;
    for (unsigned char c : regex.requiredBytes)
      if (std::memchr(bytes + first, c, static_cast<size_t>(n - first)) != nullptr) found = true;
    if (!found) return {};
  }

  if (budget.steps <= 0) {
    budget.ranOut = true;
    return {};
  }
  Search search(regex, searched, first, visits, budget.steps);
  // The steps done are taken off the budget however the search ends.
  struct Charge {
    RegexBudget& budget;
    const Search& search;
    ~Charge() {
      budget.steps -= search.steps;
      if (search.stopped) budget.ranOut = true;
    }
  } charge{budget, search};
  int s = first;
  const int last = n - 1;
  // Only a byte from 80 to BF can be found inside a character.
  const bool firstByteMayBeInside = regex.firstByte >= 0 && isContinuationByte(regex.firstByte);
  while (s <= last) {
    if (regex.anchored) {
      if (s != first && bytes[s - 1] != '\n') {
        const void* lf = std::memchr(bytes + s, '\n', static_cast<size_t>(n - s));
        if (lf == nullptr) break;
        s = static_cast<int>(static_cast<const unsigned char*>(lf) - bytes) + 1;
        continue;
      }
    } else if (regex.firstByte >= 0) {
      const void* hit = std::memchr(bytes + s, regex.firstByte, static_cast<size_t>(last + 1 - s));
      if (hit == nullptr) break;
      s = static_cast<int>(static_cast<const unsigned char*>(hit) - bytes);
      if (firstByteMayBeInside && !searched.isBoundary(s)) {
        ++s;
        continue;
      }
    } else if (regex.filterFirst) {
      while (s <= last && !regex.firstBytes[bytes[s]]) ++s;
      if (s > last) break;
      if (!searched.isBoundary(s)) {
        ++s;
        continue;
      }
    }
    int length = search.attempt(s);
    if (length > 0) return {s + 1, length};
    if (search.stopped) break;
    s += bytes[s] < 0x80 ? 1 : searched.lengthAt(s);
  }
  return {};
}

RegexMatch regexSearch(std::string_view pattern, std::string_view text, int start,
                       const CodePage& codePage) {
  return regexSearch(compileRegex(pattern, codePage), text, start);
}

bool regexMatchesAtStart(const Regex& regex, std::string_view text) {
  return regexSearch(regex, text, 1).position == 1;
}
