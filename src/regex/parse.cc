// Reading a pattern into a tree (parse.h): elements, classes, escapes and
// the switches, checked for validity on the way.
#include "regex/parse.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "text/text.h"
#include "text/utf8.h"

namespace regex_internal {
namespace {

// A class while it is read.
struct ClassBuilder {
  std::array<std::uint64_t, 4> low{};
  std::vector<Range>& high;  // from U+0100 up, in any order
};

struct Parser {
  std::string_view pattern;
  const CodePage* codePage = nullptr;
  size_t at = 0;
  bool ok = true;
  bool caseSensitive = false;
  bool shortest = false;
  bool hasElement = false;
  int groupCount = 0;
  // One atom per distinct literal character and per distinct class, so that
  // a long pattern costs no more than the runs of its characters.
  std::vector<Atom> atoms;  // literals are folded at the end
  std::vector<Set> sets;
  std::vector<Range> ranges;
  std::unordered_map<char32_t, int> literalIds;
  std::unordered_map<std::string, int> classIds;  // by the class's bits and ranges
  std::vector<Range> classRanges;  // the class being read
  std::vector<int> runAtoms;       // becomes Parsed::runAtoms
  std::vector<Sequence> groups;    // becomes Parsed::groups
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

// Equal literals and equal classes share an atom: the first kAtomsCompared
// atoms are found by comparison, the others in maps.
constexpr size_t kAtomsCompared = 16;

bool mapped(const Parser& p) { return p.atoms.size() > kAtomsCompared; }

const Range* rangesOf(const Parser& p, const Set& set) { return p.ranges.data() + set.rangeBegin; }

bool sameSet(const Parser& p, const Set& a, const Set& b) {
  const int count = a.rangeEnd - a.rangeBegin;
  if (a.low != b.low || a.illFormed != b.illFormed || count != b.rangeEnd - b.rangeBegin) return false;
  return std::equal(rangesOf(p, a), rangesOf(p, a) + count, rangesOf(p, b),
                    [](const Range& x, const Range& y) { return x.first == y.first && x.last == y.last; });
}

std::string classKey(const Parser& p, const Set& set) {
  std::string key(reinterpret_cast<const char*>(set.low.data()), sizeof set.low);
  key += set.illFormed ? '1' : '0';
  if (set.rangeEnd > set.rangeBegin)  // (no ranges may mean no table at all)
    key.append(reinterpret_cast<const char*>(rangesOf(p, set)),
               sizeof(Range) * static_cast<size_t>(set.rangeEnd - set.rangeBegin));
  return key;
}

void remember(Parser& p, int id) {
  const Atom& atom = p.atoms[id];
  if (atom.set < 0) {
    p.literalIds.emplace(atom.chars[0], id);
  } else {
    p.classIds.emplace(classKey(p, p.sets[atom.set]), id);
  }
}

int addAtom(Parser& p, const Atom& atom) {
  p.atoms.push_back(atom);
  const int id = static_cast<int>(p.atoms.size()) - 1;
  if (p.atoms.size() == kAtomsCompared + 1) {
    for (int k = 0; k <= id; ++k) remember(p, k);
  } else if (mapped(p)) {
    remember(p, id);
  }
  return id;
}

// The atom of an equal class stored before, or -1.
int knownClass(const Parser& p, const Set& set) {
  if (mapped(p)) {
    const auto found = p.classIds.find(classKey(p, set));
    return found == p.classIds.end() ? -1 : found->second;
  }
  for (size_t k = 0; k < p.atoms.size(); ++k)
    if (p.atoms[k].set >= 0 && sameSet(p, p.sets[p.atoms[k].set], set)) return static_cast<int>(k);
  return -1;
}

// Sorts and joins a class's ranges, negates the class when asked and stores
// it; returns its atom.
int storeClass(Parser& p, ClassBuilder& set, bool negated) {
  std::vector<Range>& high = set.high;
  std::sort(high.begin(), high.end(),
            [](const Range& a, const Range& b) { return a.first < b.first; });
  size_t joined = 0;
  for (const Range& r : high) {
    if (joined > 0 && r.first <= high[joined - 1].last + 1) {
      high[joined - 1].last = std::max(high[joined - 1].last, r.last);
    } else {
      high[joined++] = r;
    }
  }
  high.resize(joined);
  Set stored;
  stored.low = set.low;
  stored.rangeBegin = static_cast<int>(p.ranges.size());
  if (negated) {
    for (std::uint64_t& word : stored.low) word = ~word;
    char32_t next = 256;
    for (const Range& r : high) {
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
  // A class written before takes the same atom.
  const int known = knownClass(p, stored);
  if (known >= 0) {
    p.ranges.resize(static_cast<size_t>(stored.rangeBegin));
    return known;
  }
  p.sets.push_back(stored);
  Atom atom;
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
  if (mapped(p)) {
    const auto known = p.literalIds.find(c);
    if (known != p.literalIds.end()) return known->second;
  } else {
    for (size_t k = 0; k < p.atoms.size(); ++k)
      if (p.atoms[k].set < 0 && p.atoms[k].chars[0] == c) return static_cast<int>(k);
  }
  Atom atom;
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
    if (++p.groupCount > kMaxGroups) {
      p.ok = false;
      return;
    }
    e.kind = Element::kGroup;
    e.group = p.groupCount;
    ++p.at;
    Sequence inner;
    parseSequence(p, inner, true);
    if (!p.ok) return;
    if (e.group >= static_cast<int>(p.groups.size())) p.groups.resize(static_cast<size_t>(e.group) + 1);
    p.groups[e.group] = std::move(inner);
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

bool isSingleCharacter(const Element& e) {
  return e.kind == Element::kCharacters && e.minCount == 1 && !e.unbounded;
}

// Adds a single character to the run of them that ends the sequence, or
// starts a run with it.
void addToRun(Parser& p, Sequence& sequence, int atom) {
  const int end = static_cast<int>(p.runAtoms.size());
  p.runAtoms.push_back(atom);
  if (!sequence.empty()) {
    Element& last = sequence.back();
    if (last.kind == Element::kRun && last.runBegin + last.runLength == end) {
      ++last.runLength;
      return;
    }
  }
  Element run;
  run.kind = Element::kRun;
  run.atom = atom;
  run.runBegin = end;
  run.runLength = 1;
  sequence.push_back(run);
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
    Element first;
    parseElement(p, first);
    if (!p.ok) return;
    bool alone = true;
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
      if (alone) sequence.push_back(first);
      alone = false;
      Element alternative;
      parseElement(p, alternative);
      if (!p.ok) return;
      alternative.orPrevious = true;
      sequence.push_back(alternative);
    }
    if (!alone) continue;
    if (isSingleCharacter(first)) {
      addToRun(p, sequence, first.atom);
    } else {
      sequence.push_back(first);
    }
  }
}

}  // namespace

Parsed parsePattern(std::string_view pattern, const CodePage& codePage) {
  Parsed parsed;
  if (pattern.empty()) return parsed;
  Parser p;
  p.pattern = pattern;
  p.codePage = &codePage;
  p.runAtoms.reserve(pattern.size());  // at most one per pattern byte, never moved
  parseSequence(p, parsed.root, false);
  if (!p.ok || !p.hasElement) return parsed;

  if (!p.caseSensitive) {
    for (Atom& atom : p.atoms) {
      const char32_t c = atom.chars[0];
      if (atom.set >= 0 || c == kNoCharacter) continue;
      const char32_t upper = upperCaseCharacter(c, codePage);
      atom.chars[1] = upper != c ? upper : lowerCaseCharacter(c, codePage);
    }
  }
  parsed.valid = true;
  parsed.caseSensitive = p.caseSensitive;
  parsed.shortest = p.shortest;
  parsed.groupCount = p.groupCount;
  parsed.groups = std::move(p.groups);
  if (p.groupCount > 0) parsed.groups.resize(static_cast<size_t>(p.groupCount) + 1);
  parsed.atoms = std::move(p.atoms);
  parsed.sets = std::move(p.sets);
  parsed.ranges = std::move(p.ranges);
  parsed.runAtoms = std::move(p.runAtoms);
  return parsed;
}

}  // namespace regex_internal
