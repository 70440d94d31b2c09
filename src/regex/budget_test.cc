// The budget of steps: shared by searches, reported when it runs out, and
// enough for stacked repetitions over long lines.
#include "regex/budget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/regex.h"
#include "regex/testing/regex_cases.h"

namespace {

using namespace regex_testing;

TEST(RegexBoundedWork, StackedRepetitionsOverLongLines) {
  const std::string a100k = repeat("a", 100000);
  expectAll({
      {".*", a100k, 1, 1, 100000},
      {"a*b?", a100k, 1, 1, 100000},
      {".*.*.*.*x", a100k, 1, 0, 0},
      {".*.*.*.*x", a100k + "x", 1, 1, 100001},
      {"a*a*a*a*a*x$", a100k + "xa", 1, 0, 0},
      {"a*a*a*a*a*x$", a100k + "x", 1, 1, 100001},
      // The second match found ends at the same "x" as the first: not shorter,
      // so it ends the search.
      {"\\s.*.*.*=.*.*x", repeat("a", 5000) + "=" + repeat("a", 5000) + "xbx", 1, 1, 10004},
      {"\\s=.*x", repeat("a", 5000) + "=" + repeat("a", 5000) + "xbx", 1, 5001, 5002},
      {".*.*.*=.*.*x", repeat("a", 5000) + "=" + repeat("a", 5000) + "xbx", 1, 1, 10004},
      {".*.*.*=.*.*x$", "b" + a100k + "=" + a100k + "xa", 1, 0, 0},
      {"[^/]*[^/]*[^/]*/x", repeat("a", 50000) + "/" + repeat("b", 50000), 1, 0, 0},
      {repeat("a?", 30) + repeat("a", 30), repeat("a", 30), 1, 1, 30},
      {"(.*.*.*x)|y", repeat("a", 300) + "y", 1, 301, 1},
      {"z(.*.*.*x)|(.*y)", "z" + repeat("a", 5000) + "y", 1, 1, 5002},
      {"(a*)a*a*a*\\01x", repeat("a", 200) + "x", 1, 1, 201},
      {"(a*)a*a*\\01x$", repeat("a", 20000) + "xa", 1, 0, 0},
  });
}

// A back-reference that no path can have recorded when it is reached (a group
// the pattern lacks, a later or an enclosing group) never matches and leaves
// the rest of the pattern to the usual bounded search; stacked repetitions
// around it once ran up to the step limit on short lines.
TEST(RegexBoundedWork, BackReferenceThatCannotMatchCostsNothing) {
  const std::string plusses = repeat("+", 40);
  const std::string text = "File1=" + repeat("x", 60) + "\nTitle2=two words";
  for (const std::string& pattern : {"^" + plusses + "|x\\52.0" + plusses + "^File[5-9]+=.",
                                      std::string("x\\02(a*)a*a*a*a*y"), std::string("(a*a*a*a*\\01)y")}) {
    RegexBudget budget{100000000};
    EXPECT_EQ(regexSearch(compileRegex(pattern, codePageOf(1252)), text, 1, budget).position, 0);
    EXPECT_LT(100000000 - budget.steps, 100000) << pattern;
  }
  EXPECT_EQ(regexSearch("(a)|x\\02b", "xab", 1, codePageOf(1252)).position, 0);
}

// A budget is shared by the searches that take it; a search that would need
// more stops, says so and takes off what it did.
TEST(RegexBoundedWork, BudgetIsSharedAndRunningOutIsReported) {
  const Regex heavy = compileRegex("(a*)(a*)(a*)\\01\\02\\03b", codePageOf(1252));
  const std::string line = repeat("a", 300) + "xb";
  RegexBudget budget{1000000};
  EXPECT_EQ(regexSearch(heavy, line, 1, budget).position, 0);
  EXPECT_TRUE(budget.ranOut);
  EXPECT_LE(budget.steps, 0);

  RegexBudget light{1000};
  const Regex simple = compileRegex("b", codePageOf(1252));
  EXPECT_EQ(regexSearch(simple, "aab", 1, light).position, 3);
  EXPECT_FALSE(light.ranOut);
  EXPECT_LT(light.steps, 1000);
  RegexBudget none{0};
  EXPECT_EQ(regexSearch(simple, "aab", 1, none).position, 0);
  EXPECT_TRUE(none.ranOut);
}

// A pattern of literals alone is found without an attempt of the matcher;
// it is charged the steps of one. Each pair below compiles to the same nodes,
// the second with a class that the matcher has to try; the texts hold no
// place where the first byte fits but the rest does not.
TEST(RegexBoundedWork, PatternsOfLiteralsCostWhatTheirAttemptDoes) {
  struct Pair {
    std::string literal;
    std::string tried;
    std::vector<std::string> texts;
  };
  const std::vector<Pair> pairs = {
      {"abc", "[a]bc", {"xxabcx", "abc", "xxABC", "xyz", "\xc3\xa9" "abc" "\xc3\xa9"}},
      {"\\cabc", "\\c[a]bc", {"xxabcx", "xxABCabc", "abc"}},
      {"\\sabc", "\\s[a]bc", {"xxabcx", "abc"}},
      {"=", "[=]", {"a=b", "=", "ab=", "ab"}},
      {"k", "[k]", {"xK", "k", "none"}},
  };
  for (const Pair& pair : pairs) {
    const Regex literal = compileRegex(pair.literal, codePageOf(65001));
    const Regex tried = compileRegex(pair.tried, codePageOf(65001));
    for (const std::string& text : pair.texts) {
      for (long long steps : {1000LL, 3LL, 2LL, 1LL}) {
        RegexBudget a{steps};
        RegexBudget b{steps};
        const RegexMatch found = regexSearch(literal, text, 1, a);
        const RegexMatch expected = regexSearch(tried, text, 1, b);
        EXPECT_EQ(found.position, expected.position) << pair.literal << " in " << text << ", " << steps;
        EXPECT_EQ(found.length, expected.length) << pair.literal << " in " << text << ", " << steps;
        EXPECT_EQ(a.steps, b.steps) << pair.literal << " in " << text << ", " << steps;
        EXPECT_EQ(a.ranOut, b.ranOut) << pair.literal << " in " << text << ", " << steps;
      }
    }
  }
}

}  // namespace
