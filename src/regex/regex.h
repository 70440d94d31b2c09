// The program's own regular expressions: automation rules, the command line
// and the read-back of old playlists use them. A pattern is compiled once and
// searched in UTF-8 texts; the dialect is the configuration's, as follows.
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
//   that yields a match is the only one used.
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
// - A search does at most the steps of its budget: a step is one node tried,
//   one point taken up, or one character (or word of marks) looked at by a
//   repetition, a give-back or a back-reference; tables the search makes
//   count what they cost. A search that would need more stops, returns the
//   match recorded so far at its position, or no match, and says so in the
//   budget (`ranOut`): its caller knows that the answer is not the
//   dialect's. Searches that share a budget (the lines of one old playlist)
//   are bounded together. Without one, a search may do kRegexSearchSteps.
// - Work that a plain backtracker repeats is skipped without changing a
//   result: repetitions measure their runs once, give back only to
//   characters the next element can take, failed arrivals after a
//   repetition are remembered in heavy searches, positions where no match
//   can begin (by its first byte, or the literals every match begins with)
//   are not tried, and a match that reaches the end of the searchable text
//   ends the search at once (without "\s" nothing after it could replace
//   it). Stacked repetitions such as ".*.*.*.*x" stay linear, and a
//   pattern of a few groups and one back-reference such as "(a*)a*\01b"
//   needs about n^2 / 2 steps on a line of n characters (some 40 million
//   for 3,000). Exponential cases remain
//   (back-references make matching hard in general): several
//   back-references over stacked repetitions, such as "(a*)(a*)\01\02b", run
//   out on lines of a few hundred characters.
// - A back-reference to a group that no path can have recorded when it is
//   reached (a later group, a group around it, a group number the pattern
//   does not have) never matches and costs nothing.
#ifndef VANTOREL_REGEX_REGEX_H_
#define VANTOREL_REGEX_REGEX_H_

#include <memory>
#include <string_view>

#include "text/code_page.h"

// 1-based byte position and byte length of a match in the UTF-8 text; 0, 0
// when nothing matches.
struct RegexMatch {
  int position = 0;
  int length = 0;
};

// The work that searches may do together, counted in steps (see "Bounded
// work" above). A search that would need more than is left stops, returns
// what it had found at its position (usually nothing) and sets `ranOut`;
// the steps it did are taken off.
struct RegexBudget {
  long long steps;
  bool ranOut = false;
};

// The steps of a search without a budget of its own.
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr long long kRegexSearchSteps = 100000000;
#else
constexpr long long kRegexSearchSteps = 1000000;  // fuzz builds: 1 s per input, sanitized
#endif

namespace regex_internal {
struct Program;
}

// A compiled pattern; copies share it. A default one, like an invalid
// pattern's, never matches.
struct Regex {
  std::shared_ptr<const regex_internal::Program> program;
};

// Compiles a UTF-8 pattern. The code page gives "\xHH" its character,
// class ranges between two of its single-byte characters their members, and
// the letter pairs beyond a-z that match each other's case.
Regex compileRegex(std::string_view pattern, const CodePage& codePage);
bool regexIsValid(const Regex& regex);

// Finds the selected match at or after the 1-based byte start position of a
// UTF-8 text. Without a budget, the search may do kRegexSearchSteps steps.
RegexMatch regexSearch(const Regex& regex, std::string_view text, int start);
RegexMatch regexSearch(const Regex& regex, std::string_view text, int start, RegexBudget& budget);
RegexMatch regexSearch(std::string_view pattern, std::string_view text, int start,
                       const CodePage& codePage);

// Whether the search from the first character finds a match that begins
// there. With a pattern written "^...$" this tests the whole text: a match
// behind a LF inside the text does not count.
bool regexMatchesAtStart(const Regex& regex, std::string_view text);

#endif  // VANTOREL_REGEX_REGEX_H_
