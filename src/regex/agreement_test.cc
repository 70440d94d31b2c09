// The engine against the reference matcher (testing/reference_matcher.h) on
// random patterns and texts: groups, alternatives, classes and ranges,
// escapes, back-references, anchors, the case rule and its accented pairs,
// "\c" and "\s", stray marks and bars, invalid patterns, characters of one
// to four bytes and ill-formed bytes, in the code pages 1252, 1251 and
// 65001. Both must agree on validity and on every match where the
// reference finishes within its steps; the engine is run as it searches
// (the memory of failed arrivals after kMemoAfterVisits) and with the
// memory from the first step.
#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <random>
#include <string>

#include "regex/regex.h"
#include "regex/search.h"
#include "regex/testing/reference_matcher.h"
#include "regex/testing/regex_cases.h"

namespace {

using namespace regex_testing;

struct Generator {
  std::mt19937 rng;
  int groups = 0;

  unsigned pick(unsigned n) { return static_cast<unsigned>(rng() % n); }
  template <typename T, size_t N>
  const T& any(const T (&options)[N]) {
    return options[pick(N)];
  }

  // Characters as a pattern writes them: plain, beyond ASCII, the letters of
  // the code pages' accented pairs, escapes, and "\xHH" of every kind of byte.
  std::string character() {
    static const char* const common[] = {"a", "a", "b", "A", "x", "\\x61", "-"};
    if (pick(3) != 0) return any(common);
    static const char* const characters[] = {
        "a", "b", "A", "x", "X", "_", "1", " ", "-", "=", "\u00e4", "\u00c4", "\u0436", "\u0416",
        "\u4e2d", "\U0001F600", "\u201e", "\u017d", "\u20ac", "\u2021", "\u040b", "\u0402",
        "\u0459", "\u0403", "\\x41", "\\x61", "\\x84", "\\x8E", "\\xC0", "\\xE4", "\\x80", "\\x81",
        "\\n", "\\r", "\\.", "\\|", "\\(", "\\-", "\\*", "\\\\", "\\q", "\\e"};
    return any(characters);
  }

  std::string classText() {
    std::string out = pick(4) == 0 ? "[^" : "[";
    if (pick(8) == 0) return out + "]";  // "[]" and "[^]"
    static const char* const ranges[] = {"a-c", "A-Z", "0-9", "\\x80-\\x90", "\\x41-\\x43", "\u0430-\u044f",
                                         "a-\u00e9", "\u00e9-a", "\\xC0-\\xC2", "x-\u4e2d", "c-a"};
    for (int k = 1 + static_cast<int>(pick(3)); k > 0; --k)
      out += pick(3) == 0 ? any(ranges) : pick(8) == 0 ? "-" : character();
    return out + "]";
  }

  std::string element(int depth) {
    static const char* const marks[] = {"", "", "", "?", "*", "+"};
    switch (pick(14)) {
      case 0:
        if (depth < 2 && groups < 5) {
          ++groups;
          return "(" + sequence(depth + 1) + ")";
        }
        return "a";
      case 1: {
        static const char* const anchors[] = {"^", "$", "\\b"};
        return any(anchors);
      }
      case 2:
        return "\\0" + std::to_string(1 + pick(static_cast<unsigned>(groups) + 1));
      case 3:
        return classText() + any(marks);
      case 4:
        return std::string(".") + any(marks);
      case 5: {
        // What the grammar reads its own way: stray marks and bars, switches,
        // and what makes a pattern invalid.
        static const char* const odd[] = {"*", "+", "?", "|", "\\c", "\\s", "(", ")", "\\", "[", "\\z",
                                          "\\x4", "\\1", "\\00", "{2}", "]", "()"};
        return any(odd);
      }
      default:
        return character() + any(marks);
    }
  }

  std::string sequence(int depth) {
    std::string out;
    for (int k = 1 + static_cast<int>(pick(3)); k > 0; --k) {
      out += element(depth);
      while (pick(4) == 0) out += "|" + element(depth);
    }
    return out;
  }

  std::string pattern() {
    groups = 0;
    std::string out = sequence(0);
    if (pick(6) == 0) out.insert(pick(static_cast<unsigned>(out.size()) + 1), "\\c");
    if (pick(6) == 0) out.insert(pick(static_cast<unsigned>(out.size()) + 1), "\\s");
    return out;
  }

  std::string text(int most) {
    static const char* const common[] = {"a", "a", "a", "a", "b", "b", "A", "x", "-"};
    static const char* const pieces[] = {
        "a", "a", "a", "b", "b", "A", "B", "x", "X", "_", "1", " ", "-", "=", "|", "\n", "\r", "\r\n",
        "\u00e4", "\u00c4", "\u0436", "\u0416", "\u4e2d", "\U0001F600", "\u201e", "\u017d", "\u20ac",
        "\u2021", "\u040b", "\u0402", "\u0459", "\u0403", "\u00c0", "\u0410", "\u0451", "\xff",
        "\xe2\x82", "\xed\xa0\x80", "\uFFFD"};
    std::string out;
    for (int k = static_cast<int>(pick(static_cast<unsigned>(most) + 1)); k > 0; --k)
      out += pick(2) == 0 ? any(common) : any(pieces);
    return out;
  }
};

std::string shown(const std::string& pattern, const std::string& text, int start, int codePage) {
  return describe({pattern, text, start, 0, 0}) + " code page " + std::to_string(codePage);
}

// Compares the engine with the reference on `rounds` random cases; returns
// how many were compared to the end (valid, and finished by both).
int compareRandomCases(unsigned seed, int rounds, int textLength, long long referenceSteps) {
  Generator g{std::mt19937(seed)};
  const int codePages[] = {1252, 1251, kUtf8CodePage};
  int compared = 0;
  for (int round = 0; round < rounds; ++round) {
    const int codePage = codePages[round % 3];
    const std::string pattern = g.pattern();
    const std::string text = g.text(textLength);
    const int start = static_cast<int>(g.pick(static_cast<unsigned>(text.size()) + 3)) - 1;
    const ReferenceResult expected = referenceSearch(pattern, text, start, codePageOf(codePage), referenceSteps);
    const Regex regex = compileRegex(pattern, codePageOf(codePage));
    EXPECT_EQ(regexIsValid(regex), expected.valid) << shown(pattern, text, start, codePage);
    if (!expected.valid || !expected.finished) continue;
    RegexBudget usualBudget{kRegexSearchSteps};
    const RegexMatch usual = regexSearch(regex, text, start, usualBudget);
    RegexBudget rememberingBudget{kRegexSearchSteps};
    const RegexMatch remembering =
        regex_internal::searchRememberingAfter(regex, text, start, 0, rememberingBudget);
    EXPECT_FALSE(usualBudget.ranOut || rememberingBudget.ranOut) << shown(pattern, text, start, codePage);
    EXPECT_EQ(usual.position, expected.match.position) << shown(pattern, text, start, codePage);
    EXPECT_EQ(usual.length, expected.match.length) << shown(pattern, text, start, codePage);
    EXPECT_EQ(remembering.position, expected.match.position) << "remembering from the start, "
                                                              << shown(pattern, text, start, codePage);
    EXPECT_EQ(remembering.length, expected.match.length) << "remembering from the start, "
                                                          << shown(pattern, text, start, codePage);
    if (::testing::Test::HasFailure()) return compared;  // one case is enough to look at
    ++compared;
  }
  return compared;
}

TEST(RegexAgreement, ShortTextsInThreeCodePages) {
  const int compared = compareRandomCases(20260301, 60000, 24, 200000);
  EXPECT_GT(compared, 20000);  // most random patterns are valid
}

// Longer texts, where stacked repetitions and back-references make the
// engine's memory of failed arrivals and its stretch classes do the work.
TEST(RegexAgreement, LongerTextsWithTheEnginesShortcuts) {
  const int compared = compareRandomCases(20260302, 6000, 120, 2000000);
  EXPECT_GT(compared, 2000);
}

// Shapes the random cases reach rarely: heavy back-references, accented
// pairs of different lengths, stacked repetitions over long lines, and the
// program's own retrieval expressions.
TEST(RegexAgreement, ChosenCases) {
  struct Case {
    std::string pattern;
    std::string text;
    int start;
    int codePage;
  };
  const Case cases[] = {
      {"(a*)a*\\01b", repeat("a", 60) + "xaab", 1, 1252},
      {"(a*)(b*)a*\\01\\02c", repeat("ab", 20) + "c", 1, 1252},
      {"(.*)=.*\\01$", repeat("k", 30) + "=" + repeat("k", 25) + "v=kv", 1, 1251},
      {"(\u00e4*)\u00e4*\\01b", repeat("\u00c4", 30) + "x\u00e4\u00e4b", 1, 1252},
      {"(\u201e+)\\01", "\u201e\u017d\u017d\u201e", 1, 1252},
      {".*.*=.*x$", repeat("a", 50) + "=" + repeat("b", 50) + "xa", 1, kUtf8CodePage},
      {"[^/]*[^/]*/x", repeat("a", 40) + "/" + repeat("b", 40), 1, 1252},
      {"^[^#].*", "#EXTM3U", 1, 1252},
      {"<location>.*</location>", "<track><location>x.mp3</location></track>", 1, 1252},
      {"\\s<.*>", "x<a><b>", 1, 1252},
  };
  for (const Case& c : cases) {
    const ReferenceResult expected = referenceSearch(c.pattern, c.text, c.start, codePageOf(c.codePage), 100000000);
    ASSERT_TRUE(expected.valid && expected.finished) << c.pattern;
    const RegexMatch match = regexSearch(c.pattern, c.text, c.start, codePageOf(c.codePage));
    EXPECT_EQ(match.position, expected.match.position) << c.pattern;
    EXPECT_EQ(match.length, expected.match.length) << c.pattern;
  }
}

}  // namespace
