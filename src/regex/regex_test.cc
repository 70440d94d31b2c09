// The dialect through the public API (regex.h): every rule of its opening
// comment, in tables of pattern, text, start and the expected match.
#include "regex/regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/testing/regex_cases.h"

namespace {

using namespace regex_testing;

TEST(RegexElements, CharactersDotAndEscapes) {
  expectAll({
      {"abc", "xxabcxx", 1, 3, 3},
      {"abc", "xxabcxxabc", 4, 8, 3},
      {"abc", "ab", 1, 0, 0},
      {"a.c", "abc", 1, 1, 3},
      {"a.c", "a\nc", 1, 1, 3},   // "." takes a LF
      {"a.c", "a\rc", 1, 0, 0},   // but never a CR
      {".", "\r\r", 1, 0, 0},
      {".+", "ab\rcd", 1, 1, 2},
      {"\\?\\+\\*\\.\\^\\$\\[\\]\\\\\\(\\)\\-\\|", "x?+*.^$[]\\()-|", 1, 2, 13},
      {"\\e\\f\\q\\r\\t\\n\\v", "\x1b\x0c\"\r\t\n\x0b", 1, 1, 7},
      {"\\x41\\x7a", "zAz", 1, 2, 2},
      {"\\xfF", "a\u00ff", 1, 2, 2},     // byte FF of the code page: two bytes of UTF-8
      {"\\x2e", "a.", 1, 2, 1},         // an escaped "." is one character
      {"\\.", "ab", 1, 0, 0},
      {"a{2}", "aa{2}", 1, 2, 4},       // no intervals: braces are characters
      {"a]", "a]", 1, 1, 2},            // a "]" outside a class is a character
      {"\\x41+", "xaAa", 1, 2, 3},      // an escape takes a repetition mark
  });
}

TEST(RegexCase, LettersMatchBothCasesUnlessSwitchedOff) {
  expectAll({
      {"abc", "ABC", 1, 1, 3},
      {"ABC", "abc", 1, 1, 3},
      {"\\cabc", "ABCabc", 1, 4, 3},
      {"abc\\c", "ABCabc", 1, 4, 3},   // the switch works from anywhere
      {"a\\cbc", "ABCabc", 1, 4, 3},
      {"\\x41", "a", 1, 1, 1},          // escaped letters follow the rule too
      {"\\c\\x41", "a", 1, 0, 0},
      {"\u00e0", "\u00c0", 1, 0, 0},    // only the program's own pairs fold
  });
}

// The pairs are the characters of the same bytes in every single-byte code
// page, whatever they are there.
TEST(RegexCase, AccentedPairsFoldBothWaysAndOnlyWithoutSwitch) {
  const char pairs[][2] = {{'\x80', '\x87'}, {'\x81', '\x9A'}, {'\x82', '\x90'}, {'\x84', '\x8E'},
                           {'\x86', '\x8F'}, {'\x94', '\x99'}, {'\xA4', '\xA5'}};
  for (int codePage : {1252, 1251}) {
    std::vector<SearchCase> cases;
    for (const auto& pair : pairs) {
      std::string upper = codePageToUtf8(codePage, std::string(1, pair[0]));
      std::string lower = codePageToUtf8(codePage, std::string(1, pair[1]));
      int upperLength = static_cast<int>(upper.size());
      int lowerLength = static_cast<int>(lower.size());
      cases.push_back({upper, "x" + lower, 1, 2, lowerLength});
      cases.push_back({lower, "x" + upper, 1, 2, upperLength});
      cases.push_back({"[" + upper + "]", "x" + lower, 1, 2, lowerLength});
      cases.push_back({"\\c" + upper, "x" + lower, 1, 0, 0});
      cases.push_back({"(" + lower + ")\\01", lower + upper, 1, 1, lowerLength + upperLength});
    }
    expectAll(cases, codePage);
  }
}

TEST(RegexCase, ClassKeepsTheRuleInForceWhereItIsWritten) {
  expectAll({
      {"[A-Z0-9]+", "abc1", 1, 1, 4},
      {"[A-Z0-9]+\\c", "abc1", 1, 1, 4},    // class before the switch
      {"\\c[A-Z0-9]+", "abc1", 1, 4, 1},    // class after it
      {"[a-z]+\\c[a-z]+", "ABCdef", 1, 1, 6},
      {"[a-z]+\\c[a-z]+", "ABCDEF", 1, 0, 0},
      {"[a-c]+", "ABCD", 1, 1, 3},          // a range brings the other case too
      {"[^a]", "aAb", 1, 3, 1},             // both cases leave a negated class
      {"\\c[^a]", "aAb", 1, 2, 1},
      {"[a-z]\\cx", "Ax", 1, 1, 2},          // the literal after it is exact
      {"[a-z]\\cx", "AX", 1, 0, 0},
  });
}

TEST(RegexClasses, MembersRangesNegationAndEscapes) {
  expectAll({
      {"[abc]+", "xxcabx", 1, 3, 3},
      {"[^abc]+", "abxyc", 1, 3, 2},
      {"[0-9]+", "ab123c", 1, 3, 3},
      {"x[9-0]?y", "xy", 1, 1, 2},      // a reversed range adds nothing
      {"x[9-0]?y", "x5y", 1, 0, 0},
      {"[-a]+", "b-a-b", 1, 2, 3},      // "-" first is a member
      {"[a-]+", "b-a-b", 1, 2, 3},      // "-" last is a member
      {"[^-]+", "--ab--", 1, 3, 2},
      {"[a-c-e]+", "x-eabd", 1, 2, 4},  // "-" after a range is a member
      {"[\\]\\-\\\\]+", "a]-\\b", 1, 2, 3},
      {"[\\x41-\\x43]+", "zABCD", 1, 2, 3},
      {"[\\t\\n]+", "a\t\nb", 1, 2, 2},
      {"[a^]+", "x^a", 1, 2, 2},        // "^" not first is a member
      {"[[]", "a[", 1, 2, 1},
      {"[.]", "a.", 1, 2, 1},           // "." inside a class is a character
      {"[\\r]", "a\r", 1, 2, 1},
  });
}

TEST(RegexClasses, EmptyClassAndItsNegation) {
  expectAll({
      {"[]", "abc", 1, 0, 0},
      {"a[]?b", "ab", 1, 1, 2},
      {"[]a]", "a]", 1, 0, 0},   // "[]" closes at once; "a]" follows
      {"[]?a]", "a]", 1, 1, 2},
      {"[^]", "\r", 1, 1, 1},    // the negated empty class takes any character
      {"[^]+", "ab\r\n", 1, 1, 4},
  });
}

TEST(RegexRepetition, GreedyMarksAndNoEmptyMatch) {
  expectAll({
      {"ab?c", "ac abc", 1, 1, 2},
      {"ab+c", "ac abbc", 1, 4, 4},
      {"ab*c", "ac", 1, 1, 2},
      {"a.*b", "a1b2b3", 1, 1, 5},
      {"a.*b", "a" + repeat("x", 30) + "b" + repeat("y", 20), 1, 1, 32},
      {"a.*B", "a" + repeat("x", 30) + "B" + repeat("y", 9) + "b" + repeat("y", 20), 1, 1, 42},
      {"\\ca.*B", "a" + repeat("x", 30) + "B" + repeat("y", 9) + "b" + repeat("y", 20), 1, 1, 32},
      {"ab?", "abb", 1, 1, 2},
      {"a+", "AaA", 1, 1, 3},
      {"a+", "abaaaa", 1, 1, 1},       // the first position wins
      {"\\.+", "a...b", 1, 2, 3},
      {"[0-9]*x", "12x", 1, 1, 3},
      {"a*", "bbaab", 1, 3, 2},        // empty matches before the run do not count
      {"a*", "bbb", 1, 0, 0},
      {"a?", "b", 1, 0, 0},
      {"a?b?", "c", 1, 0, 0},
      {"x*y*", "abxxyyc", 1, 3, 4},
      {"^a*", "bbb", 1, 0, 0},
      {"^a*", "aab", 1, 1, 2},
  });
}

TEST(RegexAnchors, LineStartLineEnd) {
  expectAll({
      {"^abc", "abc", 1, 1, 3},
      {"^abc", "xabc", 1, 0, 0},
      {"^abc", "x\nabc", 1, 3, 3},
      {"^abc", "x\rabc", 1, 0, 0},     // a CR is no line start
      {"^abc", "x\r\nabc", 1, 4, 3},
      {"^b", "ab", 2, 2, 1},           // the start position counts as a line start
      {"^b", "abab", 2, 2, 1},
      {"^a", "abab", 2, 0, 0},
      {"x^a", "x\na", 1, 0, 0},        // "^" in the middle needs a LF before it
      {"\\n^a", "x\na", 1, 2, 2},
      {"^", "abc", 1, 0, 0},            // valid, but only ever empty
      {"abc$", "abc", 1, 1, 3},
      {"abc$", "abc\r\n", 1, 1, 3},
      {"abc$", "abc\n", 1, 0, 0},      // not before a lone LF
      {"abc$", "abc\r", 1, 0, 0},      // nor before a lone CR
      {"c$", "abc\r\nxc", 1, 3, 1},
      {"c$", "abcd", 1, 0, 0},
      {"$", "abc", 1, 0, 0},
      {"^$", "", 1, 0, 0},
  });
}

TEST(RegexAnchors, WordBoundaryAndItsStartRule) {
  expectAll({
      {"\\bcat\\b", "concat cat", 1, 8, 3},
      {"\\bcat", "bobcat", 1, 0, 0},
      {"\\bcat", "bobcat", 4, 4, 3},   // at the start position only the next character counts
      {"cat\\b", "cats cat", 1, 6, 3},
      {"a\\b", "a", 1, 1, 1},          // the end of the text is a non-word character
      {"\\b_x", "a _x", 1, 3, 2},      // "_" is a word character
      {"\\b1", "a1 1", 1, 4, 1},
      {"\\b-", "a-", 1, 2, 1},         // word character before, non-word character after
      {"\\b-", "-", 1, 0, 0},          // start position: the next one must be a word character
      {"\\b-", " -", 1, 0, 0},
      {"\\b\u201e", "a\u201e", 1, 2, 3},   // accented letters are not word characters
      {"x\\b", "x\u201e", 1, 1, 1},
      {"\\b\u0436", "a\u0436", 1, 2, 2},   // nor is any letter beyond A-Z
      {"\u00e9\\b", "\u00e9a", 1, 1, 2},
      {"\\bb", "ab", 2, 2, 1},
  });
}

TEST(RegexAlternation, BindsSingleElements) {
  expectAll({
      {"ab|cd", "abd", 1, 1, 3},
      {"ab|cd", "acd", 1, 1, 3},
      {"ab|cd", "abcd", 1, 0, 0},      // a, then b or c, then d
      {"ab|cd", "cd", 1, 0, 0},
      {"(ab)|(cd)", "xcd", 1, 2, 2},
      {"a|b|c", "xxc", 1, 3, 1},
      {"xa|b|cy", "xcy", 1, 1, 3},
      {"xa|b|cy", "xdy", 1, 0, 0},
      {"a+|b", "b", 1, 1, 1},
      {"a+|bc", "aac", 1, 1, 3},
      {"a+|bc", "bc", 1, 1, 2},
      {"[0-9]+|[a-z]+=", "x12=", 1, 2, 3},   // at 1, [a-z]+ takes "x" and "=" fails
      {"^|xa", "ab", 1, 1, 1},
      {"^|xa", "ya xa", 1, 4, 2},
      {"\\b|xa", "xxa", 1, 2, 2},
      {"(a)\\01|b", "ab", 1, 1, 2},
  });
}

TEST(RegexAlternation, FirstSucceedingAlternativeIsKept) {
  expectAll({
      {"x?|y", "y", 1, 0, 0},         // x? never fails, so y is never tried
      {"x*|yz", "yz", 1, 2, 1},
      {"a*|b+c", "bbc", 1, 3, 1},
      {"b+|a*c", "bbc", 1, 1, 3},
      {"(a)|(ab)c", "abc", 1, 0, 0},  // "a" succeeded; the failing "c" never returns to (ab)
      {"(ab)|(a)c", "ac", 1, 1, 2},
  });
}

TEST(RegexGroups, FailingGroupTriesTheAlternativeAfterIt) {
  expectAll({
      {"a(bc)|(bd)", "abd", 1, 1, 3},           // position goes back to the group's start
      {"((ab)c)|(abd)", "abd", 1, 1, 3},
      {"(x(ab)y)|(xaz)", "xaz", 1, 1, 3},       // inner group fails, then the outer one
      {"(x(ab)|(az)y)|(xazq)", "xazq", 1, 1, 4},
      {"(a*ab)c", "aabc", 1, 1, 4},             // points inside a failed group remain
      {"(a*ab)|x", "aab", 1, 1, 3},
      {"(a*a)|(aab)", "aab", 1, 1, 3},          // the alternative comes before giving back
      {"\\s(a*ab)|a", "aab", 1, 1, 1},
      {"(ab)|(cd)|(ef)", "xef", 1, 2, 2},
      {"(ab)|(cd)|(ef)", "xeg", 1, 0, 0},
      {"(a|b)|cd", "bd", 1, 1, 2},
      {"(a|b)|cd", "cd", 1, 1, 2},
      {"()a", "a", 1, 1, 1},                    // an empty group matches nothing
      {"(^a)|(b)", "ba", 1, 1, 1},
  });
}

TEST(RegexBackReferences, RepeatEarlierGroupText) {
  std::string ninetyNine = repeat("(a)", 99) + "\\99";
  std::string tenGroups = "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\10";
  expectAll({
      {"(a+)b\\01", "aabaa", 1, 1, 5},
      {"(a+)b\\01", "aaba", 1, 2, 3},
      {"(ab)\\01", "abAB", 1, 1, 4},            // the case rule applies
      {"(ab)\\01\\c", "abAB", 1, 0, 0},
      {"\\01(a)", "aa", 1, 0, 0},               // the group has not matched yet
      {"(a\\01)", "aa", 1, 0, 0},               // nor while it is open
      {"a\\05", "aa", 1, 0, 0},                 // no such group
      {"(x?)a\\01", "aa", 1, 0, 0},             // the group matched nothing
      {"(x?)a\\01", "xax", 1, 1, 3},
      {"(ab)x\\01", "abxa", 1, 0, 0},
      {"c?(a)|(c)\\01", "cab", 1, 0, 0},        // giving back forgets the group's text
      {"((a)b)|(ac)\\02", "aca", 1, 1, 3},      // a group inside a failed group keeps its text
      {ninetyNine, repeat("a", 100), 1, 1, 100},
      {tenGroups, "abcdefghijj", 1, 1, 11},    // two digits: group 10, not group 1 and "0"
      {tenGroups, "abcdefghija0", 1, 0, 0},
      {"(a)\\01*", "aa*", 1, 1, 3},             // no mark after a back-reference
  });
}

TEST(RegexSelection, LongestAtFirstPositionThenFirstNotBetterEnds) {
  expectAll({
      // Leaving out "b?" and "c?" later gives a longer match, which replaces the first.
      {"b?c?(cccc)|(c)", "bcccc", 1, 1, 5},
      // The second match (2) is not better than the first (3): the search ends,
      // although leaving out "a?" would have given 4.
      {"a?b?(abzz)|(.)", "abzz", 1, 1, 3},
      {"\\sa?b?(abzz)|(.)", "abzz", 1, 1, 2},
      {"\\sb?c?(cccc)|(c)", "bcccc", 1, 1, 3},
      {"a.*b", "a1b2b3b", 1, 1, 7},
      {"\\sa.*b", "a1b2b3b", 1, 1, 3},
      {"a.*b\\s", "a1b2b3b", 1, 1, 3},
      {"\\s<.*>", "x<a><b>", 1, 2, 3},
      {"\\sa+", "aaa", 1, 1, 1},
      {"\\s[0-9]+", "x123", 1, 2, 1},
      {"\\s.*", "abc", 1, 1, 1},
  });
}

TEST(RegexSwitchesAndStrayMarks, ReadAsDocumented) {
  expectAll({
      {"*a", "x*a", 1, 2, 2},       // a mark with nothing before it is a character
      {"a**", "aa*", 1, 1, 3},
      {"+", "a+", 1, 2, 1},
      {"^*", "*", 1, 1, 1},
      {"a|", "xa|", 1, 2, 2},       // "|" with nothing after it is a character
      {"|a", "|a", 1, 1, 2},
      {"a||b", "|b", 1, 1, 2},      // a or "|", then b
      {"(a|)", "a|", 1, 1, 2},
      {"a\\c*", "aaA", 1, 1, 2},    // switches stand between an element and its mark
      {"a\\s|b", "b", 1, 1, 1},
      {"(a)\\c|b", "b", 1, 1, 1},
  });
}

TEST(RegexTextAndStart, NulEndsTextAndStartPositions) {
  expectAll({
      {"b", std::string("a\0b", 3), 1, 0, 0},
      {"a", std::string("\0a", 2), 1, 0, 0},
      {"a$", std::string("a\0b", 3), 1, 1, 1},
      {"[^x]+", std::string("ab\0cd", 5), 1, 1, 2},
      {"b", std::string("a\0b", 3), 3, 0, 0},
      {"a", "ab", 0, 1, 1},
      {"a", "ab", -5, 1, 1},
      {"a", "ba", 2, 2, 1},
      {"a", "ba", 3, 0, 0},
      {"a", "ba", 99, 0, 0},
      {"a", "", 1, 0, 0},
      {"a", "aaa", 2, 2, 1},        // positions are counted in the whole text
      {"ab", "ab", 2, 0, 0},
      {"a.", "a\nab", 2, 3, 2},
  });
}

TEST(RegexTextAndStart, StartInsideACharacterMovesToTheNextOne) {
  expectAll({
      {".", "\u0436a", 2, 3, 1},
      {"^a", "\u0436a", 2, 3, 1},     // the moved start is the search's start: a line start
      {"\\ba", "\u0436a", 2, 3, 1},
      {"\u0436", "\u0436\u0436", 2, 3, 2},
      {"\U0001F600", "\U0001F600\U0001F600", 3, 5, 4},
      {"\U0001F600", "\U0001F600\U0001F600", 4, 5, 4},
      {".", "a\u4e2d", 3, 0, 0},      // no character starts behind it
      {".", "\xe2\x82", 2, 2, 1},     // a cut sequence: its second byte is a character
  });
}

TEST(RegexCharacters, DotClassesAndRepetitionTakeWholeCharacters) {
  expectAll({
      {".", "\u0436", 1, 1, 2},
      {"a.c", "a\u4e2dc", 1, 1, 5},
      {"a.c", "a\U0001F600c", 1, 1, 6},
      {"a..c", "a\u4e2dc", 1, 0, 0},  // one character, not three bytes
      {"[^a]", "a\U0001F600", 1, 2, 4},
      {"[^a]+", "a\u0436\u4e2d\U0001F600a", 1, 2, 9},
      {"[^\u0436]", "\u0436\u0437", 1, 3, 2},
      {"[\u0436\u4e2d\U0001F600]+", "x\U0001F600\u4e2d\u0436x", 1, 2, 9},
      {"\u0436+", "x\u0436\u0436\u0436y", 1, 2, 6},
      {"\U0001F600?x", "\U0001F600x", 1, 1, 5},
      {"\u4e2d.?\u4e2d", "\u4e2d\u4e2d", 1, 1, 6},
      {"x.*y", "x\u0436y\u0436y\u0436", 1, 1, 7},   // gives back whole characters
      {"a.*[^\u0436]", "a\u0436", 1, 0, 0},          // never half of one
      {"x.*\u0436", "x\u0436y\u0436y", 1, 1, 6},
      {"\\s.+\u4e2d", "\u0436\u4e2d\u4e2d", 1, 1, 5},
      {"[^/]*/", "\u0436\u4e2d/", 1, 1, 6},
      {"\u0436$", "\u0436\u0436\r\n", 1, 3, 2},
      {"[\u0430-\u044f]+", "\u0416\u0436\u044b", 1, 3, 4},  // code points; Cyrillic has no case pairs
      {"\u0416", "\u0436", 1, 0, 0},
  });
}

TEST(RegexCharacters, IllFormedBytesAreCharactersOnlyDotAndNegatedClassesTake) {
  expectAll({
      {".", "\xff", 1, 1, 1},
      {"[^a]+", "\xff\x80" "a", 1, 1, 2},
      {"a..b", "a\xe2\x82" "b", 1, 1, 4},   // each byte of a cut sequence is one character
      {"a.b", "a\xe2\x82" "b", 1, 0, 0},
      {".+", "\xed\xa0\x80", 1, 1, 3},        // so is each byte of an encoded surrogate
      {"[\\x01-\\xff]", "\xff", 1, 0, 0},     // every character of the code page, but no such byte
      {"\xff", "\xff", 1, 0, 0},              // in a pattern it reads as U+FFFD
      {"\xff", "\uFFFD", 1, 1, 3},
      {"(.)\\01", "\xff\xff", 1, 0, 0},
  });
}

TEST(RegexCase, AccentedPairsAreThoseOfTheCodePage) {
  expectAll({
      {"\u201e", "\u017d", 1, 1, 2},          // bytes 84 and 8E
      {"\u20ac", "\u2021", 1, 1, 3},          // bytes 80 and 87
      {"[\u017d]", "\u201e", 1, 1, 3},
      {"\u201e", "\u040b", 1, 0, 0},
      {"(\u201e)\\01", "\u201e\u017d", 1, 1, 5},
      {"(\u201e)\\01\\c", "\u201e\u017d", 1, 0, 0},
  }, 1252);
  expectAll({
      {"\u201e", "\u040b", 1, 1, 2},
      {"\u0402", "\u2021", 1, 1, 3},
      {"[\u2021]", "\u0402", 1, 1, 2},
      {"\u201e", "\u017d", 1, 0, 0},
      {"\u20ac", "\u2021", 1, 0, 0},
      {"(\u0402)\\01", "\u0402\u2021", 1, 1, 5},
  }, 1251);
  expectAll({
      {"abc", "ABC", 1, 1, 3},
      {"\u201e", "\u017d", 1, 0, 0},
      {"\u201e", "\u040b", 1, 0, 0},
      {"[\u2021]", "\u20ac", 1, 0, 0},
      {"(\u0402)\\01", "\u0402\u2021", 1, 0, 0},
  }, kUtf8CodePage);
}

TEST(RegexCodePage, EscapesAndRangesFollowTheCodePage) {
  expectAll({
      {"\\xC0", "\u00e0\u00c0", 1, 3, 2},
      {"\\x84", "\u017d", 1, 1, 2},
      {"[\\xC0-\\xC2]+", "\u00bf\u00c0\u00c1\u00c2\u00c3", 1, 3, 6},
      {"[a-\u00e9]", "\u20ac", 1, 1, 3},       // the bytes 61 to E9 hold the euro sign (80)
      {"[\u00e9-a]", "b\u20ac", 1, 0, 0},
  }, 1252);
  expectAll({
      {"\\xC0", "\u0410", 1, 1, 2},
      {"[\\xC0-\\xC2]+", "\u0410\u0411\u0412\u0413", 1, 1, 6},
      {"[a-\u044f]", "\u0451", 1, 1, 2},       // the bytes 61 to FF hold yo (B8)
      {"[\u0430-\u044f]", "\u0451", 1, 0, 0},  // the bytes E0 to FF do not
  }, 1251);
  expectAll({
      {"\\xC0", "\u00c0", 1, 0, 0},            // byte C0 is no character on its own
      {"\\x41", "a", 1, 1, 1},
      {"[\\x80-\\xFFa]+", "\u00c0a", 1, 3, 1},
      {"[a-\\x84]", "a", 1, 0, 0},
      {"[^\\x80]", "\u00c0", 1, 1, 2},
      {"[a-\u044f]", "\u0451", 1, 0, 0},       // the code points 61 to 44F
      {"[a-\u044f]", "\u00e9", 1, 1, 2},
      {"[a-\u00e9]", "\u20ac", 1, 0, 0},
      {"[\u00e9-a]", "b", 1, 0, 0},
  }, kUtf8CodePage);
}

TEST(RegexBackReferences, CompareWholeCharacters) {
  expectAll({
      {"(\u0436.)\\01", "\u0436\u0449\u0436\u0449", 1, 1, 8},
      {"(.+)\\01", "x\u4e2da\u4e2da", 1, 2, 8},
      {"(\U0001F600+)\\01$", "\U0001F600\U0001F600\U0001F600", 1, 5, 8},
      {"(\u0436)\\01", "\u0436\u0416", 1, 0, 0},
  });
}

}  // namespace
