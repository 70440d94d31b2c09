// The reference matcher (reference_matcher.h): the pattern is read into a
// list of elements in pattern order, each knowing the element after it, the
// element after its "|" and its group; the text is decoded into characters
// first; a recursive walk tries every count of every repetition from the
// most to the fewest, each count a point that later failures come back to.
#include "regex/testing/reference_matcher.h"

#include <climits>
#include <utility>
#include <vector>

#include "text/text.h"
#include "text/utf8.h"

namespace regex_testing {
namespace {

// One past the last Unicode code point, so no decoded character can equal it.
constexpr char32_t kBadByte = 0x110000;  // a byte of the text that is no UTF-8 character

// Spans include both their ends. Negation and case are applied only when matching, in
// Walker::takes. The case switch is kept as it stood when the class was read, while single
// characters and back-references follow the pattern's final switch.
struct Class {
  bool negated = false;
  bool caseSensitive = false;  // "\c" came before it
  std::vector<std::pair<char32_t, char32_t>> spans;
};

// The links are indices into Pattern::elements, not pointers, because the vector grows while the
// pattern is read; -1 means none.
struct Element {
  enum Kind { kChar, kClass, kLineStart, kLineEnd, kWordBoundary, kOpen, kClose, kBackReference, kEnd };
  Kind kind = kEnd;
  char32_t c = 0;  // kChar; kNoCharacter takes nothing
  int cls = -1;    // kClass
  char mark = 0;   // kChar, kClass: 0, '?', '*' or '+'
  int group = 0;   // kOpen, kClose, kBackReference
  int next = -1;
  int alt = -1;        // the element after its "|"
  int enclosing = -1;  // the kOpen of its group
};

// The reading state: `at` is the cursor, and `ok`, once false, stays false and makes every reader
// return early. The pattern text and code page are only referred to and must outlive this.
struct Pattern {
  std::string_view text;
  const CodePage& codePage;
  size_t at = 0;
  bool ok = true;
  bool caseSensitive = false;
  bool shortest = false;
  bool hasElement = false;
  int groups = 0;
  std::vector<Element> elements;
  std::vector<Class> classes;

  Pattern(std::string_view pattern, const CodePage& page) : text(pattern), codePage(page) {}
};

bool more(const Pattern& p) { return p.at < p.text.size(); }
// Past the end this gives NUL, as a NUL in the pattern does; more() tells the two apart.
char peek(const Pattern& p, size_t ahead = 0) {
  return p.at + ahead < p.text.size() ? p.text[p.at + ahead] : '\0';
}

// Switches are only ever turned on, so reading the same one twice changes nothing; readSequence
// relies on this when it steps back to a "|".
void readSwitches(Pattern& p) {
  while (peek(p) == '\\' && (peek(p, 1) == 'c' || peek(p, 1) == 's')) {
    (peek(p, 1) == 'c' ? p.caseSensitive : p.shortest) = true;
    p.at += 2;
  }
}

// A one-character escape at "\": its character, or false (p.at unmoved).
bool readEscape(Pattern& p, char32_t& out) {
  const char c = peek(p, 1);
  const std::string_view plain = "?+*.^$[]\\()-|";
  const std::string_view named = "efqrtnv";
  // Parallel to `named`: "q" is at index 2 and gives the quotation mark.
  const char32_t namedAs[] = {0x1B, 0x0C, '"', '\r', '\t', '\n', 0x0B};
  if (c != '\0' && plain.find(c) != std::string_view::npos) {
    out = static_cast<unsigned char>(c);
  } else if (c != '\0' && named.find(c) != std::string_view::npos) {
    out = namedAs[named.find(c)];
  } else if (c == 'x') {
    const int high = hexDigitValue(peek(p, 2));
    const int low = hexDigitValue(peek(p, 3));
    // A bad hex digit fails the whole pattern. For an unknown escape `ok` is left alone, and the
    // caller decides.
    if (high < 0 || low < 0) {
      p.ok = false;
      return false;
    }
    // The two digits name a byte of the code page, not a code point: "\x80" is characters[8 * 16 +
    // 0]. The result may be kNoCharacter.
    out = p.codePage.characters[high * 16 + low];
    p.at += 4;
    return true;
  } else {
    return false;
  }
  p.at += 2;
  return true;
}

char32_t readPlain(Pattern& p) { return nextCharacter(p.text, p.at); }

bool readClassCharacter(Pattern& p, char32_t& out) {
  if (peek(p) != '\\') {
    out = readPlain(p);
    return true;
  }
  if (!readEscape(p, out)) p.ok = false;
  return p.ok;
}

int singleByte(const CodePage& codePage, char32_t c) {
  for (int b = 0; b < 256; ++b)
    if (codePage.characters[b] == c) return b;
  return -1;
}

// "[...]" at p.at.
int readClass(Pattern& p) {
  Class cls;
  cls.caseSensitive = p.caseSensitive;
  ++p.at;
  if (peek(p) == '^' && more(p)) {
    cls.negated = true;
    ++p.at;
  }
  // A "]" right after the opening closes the class: "[]" takes nothing, and "[^]" takes everything
  // but NUL.
  bool closed = more(p) && peek(p) == ']';
  if (closed) ++p.at;
  while (!closed) {
    if (!more(p)) {
      p.ok = false;  // unterminated
      return -1;
    }
    if (peek(p) == ']') {
      ++p.at;
      break;
    }
    char32_t x = 0;
    char32_t y = 0;
    if (!readClassCharacter(p, x)) return -1;
    // A "-" just before "]" is an ordinary character, so "[a-]" lists "a" and "-".
    const bool range = peek(p) == '-' && p.at + 1 < p.text.size() && peek(p, 1) != ']';
    if (range) {
      ++p.at;
      if (!readClassCharacter(p, y)) return -1;
    }
    // A code page byte without a character adds nothing, and as either end it drops the whole
    // range.
    if (x == kNoCharacter || (range && y == kNoCharacter)) continue;
    if (!range) {
      cls.spans.push_back({x, x});
      continue;
    }
    // When both ends are single bytes of the code page, the range runs in byte order, otherwise by
    // code point. In code page 1252, 0x80 (U+20AC) to 0x9F (U+0178) is thus a range, though its
    // code points descend. A range that descends in the order used adds nothing.
    const int bx = singleByte(p.codePage, x);
    const int by = singleByte(p.codePage, y);
    if (bx >= 0 && by >= 0) {
      for (int b = bx; b <= by; ++b)
        if (p.codePage.characters[b] != kNoCharacter) cls.spans.push_back({p.codePage.characters[b], p.codePage.characters[b]});
    } else if (x <= y) {
      cls.spans.push_back({x, y});
    }
  }
  p.classes.push_back(cls);
  return static_cast<int>(p.classes.size()) - 1;
}

// Declared early because the two readers call each other: a group is an element that holds a
// sequence.
void readSequence(Pattern& p, int enclosing, bool inGroup);

// One element (and its mark) at p.at; appends it, or a group's elements.
void readElement(Pattern& p, int enclosing) {
  Element e;
  e.enclosing = enclosing;
  const char c = peek(p);
  if (c == '(') {
    // A back-reference has exactly two digits, so 99 is the highest group it can name.
    if (++p.groups > 99) {
      p.ok = false;
      return;
    }
    e.kind = Element::kOpen;
    e.group = p.groups;
    const int open = static_cast<int>(p.elements.size());
    e.next = open + 1;
    p.elements.push_back(e);
    ++p.at;
    readSequence(p, open, true);
    if (!p.ok) return;
    // readSequence stopped on the ")" without consuming it; its success guarantees the character
    // is there.
    ++p.at;
    Element close;
    close.kind = Element::kClose;
    close.group = e.group;
    // The closing element belongs to the sequence around the group. Its `next` is set there too,
    // by the readSequence that asked for this group.
    close.enclosing = enclosing;
    p.elements.push_back(close);
    readSwitches(p);
    if (peek(p) == '?' || peek(p) == '+' || peek(p) == '*') p.ok = false;
    return;
  }
  // Groups return above and do not count themselves, but their contents do. A pattern of only "\b"
  // or "()" therefore ends up invalid.
  if (!(c == '\\' && peek(p, 1) == 'b')) p.hasElement = true;
  bool takesMark = true;
  if (c == '^' || c == '$') {
    e.kind = c == '^' ? Element::kLineStart : Element::kLineEnd;
    ++p.at;
    takesMark = false;
  } else if (c == '[') {
    e.kind = Element::kClass;
    e.cls = readClass(p);
  } else if (c == '.') {
    Class anyButCr;
    anyButCr.negated = true;
    anyButCr.caseSensitive = true;
    anyButCr.spans.push_back({'\r', '\r'});
    p.classes.push_back(anyButCr);
    e.kind = Element::kClass;
    e.cls = static_cast<int>(p.classes.size()) - 1;
    ++p.at;
  } else if (c == '\\' && peek(p, 1) == 'b') {
    e.kind = Element::kWordBoundary;
    p.at += 2;
    takesMark = false;
  } else if (c == '\\' && peek(p, 1) >= '0' && peek(p, 1) <= '9') {
    const char second = peek(p, 2);
    // "\12" gives 1 * 10 + 2 = 12. The second digit is checked only on the next line, together
    // with the refused "\00". A number above the group count is accepted here and fails when
    // matching.
    e.group = (peek(p, 1) - '0') * 10 + (second - '0');
    if (second < '0' || second > '9' || e.group == 0) {
      p.ok = false;
      return;
    }
    e.kind = Element::kBackReference;
    p.at += 3;
    takesMark = false;
  } else if (c == '\\') {
    e.kind = Element::kChar;
    if (!readEscape(p, e.c)) p.ok = false;
  } else {
    e.kind = Element::kChar;
    // Whatever reaches this point stands for itself, including a mark with nothing to repeat: in
    // "^*" the "*" is a plain character.
    e.c = readPlain(p);
  }
  if (!p.ok) return;
  if (takesMark) {
    readSwitches(p);
    if (peek(p) == '?' || peek(p) == '+' || peek(p) == '*') e.mark = p.text[p.at++];
  }
  p.elements.push_back(e);
}

// Elements up to ")" or the end; every chain's alternatives are linked by
// `alt` and go on to the element after the chain.
void readSequence(Pattern& p, int enclosing, bool inGroup) {
  for (;;) {
    readSwitches(p);
    if (!more(p) || peek(p) == ')') {
      if (more(p) != inGroup) p.ok = false;  // "(" without ")", or ")" without "("
      return;
    }
    // "|" joins single elements or groups, not whole sequences: "ab|cd" is "a", then "b" or "c",
    // then "d". A head is where an alternative begins and an exit its last element; they differ
    // only for a group, from its kOpen to its kClose.
    std::vector<int> heads{static_cast<int>(p.elements.size())};
    std::vector<int> exits;
    readElement(p, enclosing);
    if (!p.ok) return;
    exits.push_back(static_cast<int>(p.elements.size()) - 1);
    for (;;) {
      readSwitches(p);
      if (peek(p) != '|' || !more(p)) break;
      const size_t bar = p.at++;
      readSwitches(p);
      if (!more(p) || peek(p) == ')') {
        p.at = bar;  // the "|" is a character of the next chain
        break;
      }
      heads.push_back(static_cast<int>(p.elements.size()));
      readElement(p, enclosing);
      if (!p.ok) return;
      exits.push_back(static_cast<int>(p.elements.size()) - 1);
    }
    for (size_t k = 0; k < heads.size(); ++k) {
      // This index is not filled yet. The next chain, the group's kClose or the final kEnd will
      // take it, so one of them must be appended next.
      p.elements[exits[k]].next = static_cast<int>(p.elements.size());
      if (k + 1 < heads.size()) p.elements[heads[k]].alt = heads[k + 1];
    }
  }
}

// ---------------------------------------------------------------------------
// Matching.

bool sameUnderCase(char32_t a, char32_t b, bool caseSensitive, const CodePage& codePage) {
  if (a == b) return true;
  if (caseSensitive) return false;
  // Only `a` is mapped, to both cases, and compared with `b` as it stands.
  return upperCaseCharacter(a, codePage) == b || lowerCaseCharacter(a, codePage) == b;
}

bool isWord(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Indexed by group number, entry 0 unused. A start becomes a record only at the group's close, so
// a reference inside its own group finds nothing recorded. walk takes the state by value, so a
// failed way leaves no trace in its caller.
struct State {
  std::vector<int> groupStart;
  std::vector<int> recordStart;  // -1: not recorded
  std::vector<int> recordEnd;
};

// referenceSearch fills the text, the search start and the step limit once, then resets
// attemptStart and best for each start. The steps run on across all starts.
struct Walker {
  const Pattern& pattern;
  const CodePage& codePage;
  std::vector<char32_t> chars;  // the searchable text, decoded
  std::vector<int> offsets;     // byte offset of each character, and of the end
  int searchStart = 0;          // the character the search starts at
  int attemptStart = 0;
  int best = -1;  // bytes of the match recorded at this start
  long long steps = 0;
  long long maxSteps = 0;
  bool outOfSteps = false;

  Walker(const Pattern& read, const CodePage& page) : pattern(read), codePage(page) {}

  int count() const { return static_cast<int>(chars.size()); }

  bool listed(const Class& cls, char32_t c) const {
    for (const auto& [first, last] : cls.spans)
      if (c >= first && c <= last) return true;
    return false;
  }

  bool takes(const Element& e, char32_t c) const {
    if (e.kind == Element::kChar) return c != kBadByte && sameUnderCase(c, e.c, pattern.caseSensitive, codePage);
    const Class& cls = pattern.classes[e.cls];
    // An ill-formed byte is in no list, so exactly the negated classes take it, "." among them.
    if (c == kBadByte) return cls.negated;
    const bool member = listed(cls, c) || (!cls.caseSensitive && (listed(cls, upperCaseCharacter(c, codePage)) ||
                                                                   listed(cls, lowerCaseCharacter(c, codePage))));
    // Without "\c", "[^a]" refuses "A": its lower case is listed, so member equals negated. NUL is
    // never taken.
    return c != 0 && member != cls.negated;
  }

  bool step() {
    if (++steps > maxSteps) outOfSteps = true;
    return !outOfSteps;
  }

  // Walks on from element i at character pos. True: the search at this
  // start is decided (or out of steps); false: every way on failed, back to
  // the most recent point.
  bool walk(int i, int pos, State st) {
    for (;;) {
      if (!step()) return true;
      const Element& e = pattern.elements[i];
      bool holds = true;
      switch (e.kind) {
        case Element::kChar:
        case Element::kClass: {
          const int most = e.mark == 0 || e.mark == '?' ? 1 : INT_MAX;
          const int least = e.mark == 0 || e.mark == '+' ? 1 : 0;
          int run = 0;
          while (run < most && pos + run < count() && takes(e, chars[pos + run]) && step()) ++run;
          if (outOfSteps) return true;
          holds = run >= least;
          if (!holds) break;
          // The longest run is tried first, each in a walk of its own; the least count goes on in
          // this loop. For "a*" on "aaa" that is 3, 2 and 1 by recursion, then 0 here.
          for (int k = run; k > least; --k)  // every count above the least is a point
            if (walk(e.next, pos + k, st)) return true;
          pos += least;
          break;
        }
        case Element::kLineStart:
          // The first test also keeps pos - 1 from reaching before the text. The search start
          // counts as a line start whatever precedes it.
          holds = pos == searchStart || chars[pos - 1] == '\n';
          break;
        case Element::kLineEnd:
          // A lone "\r" or "\n" does not end a line.
          holds = pos == count() || (pos + 1 < count() && chars[pos] == '\r' && chars[pos + 1] == '\n');
          break;
        case Element::kWordBoundary: {
          const bool after = pos < count() && isWord(chars[pos]);
          holds = pos == searchStart ? after : isWord(chars[pos - 1]) != after;
          break;
        }
        case Element::kOpen:
          st.groupStart[e.group] = pos;
          break;
        case Element::kClose:
          st.recordStart[e.group] = st.groupStart[e.group];
          st.recordEnd[e.group] = pos;
          break;
        case Element::kBackReference: {
          const int g = e.group;
          // The group number is tested first because it may exceed the arrays. A group that
          // recorded an empty text fails like an unrecorded one.
          holds = g <= pattern.groups && st.recordStart[g] >= 0 && st.recordEnd[g] > st.recordStart[g];
          const int length = holds ? st.recordEnd[g] - st.recordStart[g] : 0;
          holds = holds && pos + length <= count();
          for (int k = 0; holds && k < length; ++k) {
            const char32_t a = chars[st.recordStart[g] + k];
            const char32_t b = chars[pos + k];
            // An ill-formed byte does not even match its own copy.
            holds = a != kBadByte && b != kBadByte && sameUnderCase(a, b, pattern.caseSensitive, codePage);
          }
          if (holds) pos += length;
          break;
        }
        case Element::kEnd: {
          const int length = offsets[pos] - offsets[attemptStart];
          if (length > 0) {
            // The first match that does not improve on the best ends this start. If the ways give
            // lengths 2, 4, 3 and 9 in turn, the result is 4, and 9 is never reached.
            if (best >= 0 && !(pattern.shortest ? length < best : length > best)) return true;
            best = length;
          }
          return false;  // the remaining points are taken up
        }
      }
      if (holds) {
        i = e.next;
        continue;
      }
      // The element after its "|"; else its group fails as a whole, back at
      // the group's start; outside all groups, the most recent point.
      while (pattern.elements[i].alt < 0) {
        if (pattern.elements[i].enclosing < 0) return false;
        i = pattern.elements[i].enclosing;
        // A failed element leaves pos unchanged, so its own alternative starts where it did; a
        // group's alternative needs the position where the group began.
        pos = st.groupStart[pattern.elements[i].group];
      }
      // Alternatives are reached only through failure. Once one has held and the walk has moved
      // past it, the later ones are not tried at that place.
      i = pattern.elements[i].alt;
    }
  }
};

}  // namespace

ReferenceResult referenceSearch(std::string_view patternText, std::string_view text, int start,
                                const CodePage& codePage, long long maxSteps) {
  Pattern p(patternText, codePage);
  readSequence(p, -1, false);
  ReferenceResult result;
  result.valid = p.ok && p.hasElement;
  result.finished = true;
  if (!result.valid) return result;
  // The exits of the last outermost chain already point at this index.
  Element end;
  end.kind = Element::kEnd;
  p.elements.push_back(end);

  Walker w(p, codePage);
  const std::string_view searchable = text.substr(0, text.find('\0'));
  for (size_t at = 0; at < searchable.size();) {
    const size_t from = at;
    const char32_t c = nextCharacter(searchable, at);
    w.offsets.push_back(static_cast<int>(from));
    // A genuine U+FFFD takes three bytes, so a replacement character read from a single byte marks
    // an ill-formed one.
    w.chars.push_back(c == kReplacementCharacter && at - from == 1 ? kBadByte : c);
  }
  w.offsets.push_back(static_cast<int>(searchable.size()));
  // `start` is 1-based: 5 means byte offset 4, and 0 or less means the beginning. A start inside a
  // character moves on to the next one.
  const int firstByte = start <= 0 ? 0 : start - 1;
  while (w.searchStart < w.count() && w.offsets[w.searchStart] < firstByte) ++w.searchStart;
  w.maxSteps = maxSteps;
  for (int s = w.searchStart; s < w.count(); ++s) {
    const int groups = p.groups + 1;
    w.attemptStart = s;
    w.best = -1;
    // The return value is not needed, since `best` holds the outcome either way. Running out of
    // steps is checked first, so a match from an unfinished walk is not reported.
    w.walk(0, s, State{std::vector<int>(groups, -1), std::vector<int>(groups, -1), std::vector<int>(groups, -1)});
    if (w.outOfSteps) {
      result.finished = false;
      return result;
    }
    if (w.best > 0) {
      // The position is 1-based like `start`, and the length is in bytes.
      result.match = {w.offsets[s] + 1, w.best};
      return result;
    }
  }
  return result;
}

}  // namespace regex_testing
