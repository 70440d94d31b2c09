// Reading patterns: which are valid, and the tree they give.
#include "regex/parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/regex.h"
#include "regex/testing/regex_cases.h"

namespace {

using namespace regex_testing;

TEST(RegexValidity, InvalidPatternsNeverMatch) {
  const std::vector<std::string> invalid = {
      "", "\\", "a\\", "\\g", "\\B", "\\C", "\\S", "\\1", "\\1a", "\\00", "\\x", "\\x4",
      "\\xg1", "\\x4g", "[abc", "[", "[^", "[a-", "[\\]", "[\\x]", "[\\b]", "[\\c]", "[\\s]",
      "[\\01]", "(a", "a)", ")(", "(a))", "((a)", "(a)*", "(a)+", "(a)?", "(a)\\c*", "()",
      "(\\b)", "\\b", "\\c", "\\s", "\\c\\s\\b()", "(()())", "a\\z", "\\\u0436", "[\u0436",
      repeat("(a)", 100), repeat("(", 100) + "a" + repeat(")", 100),
  };
  for (const std::string& pattern : invalid) {
    EXPECT_FALSE(regexIsValid(compileRegex(pattern, codePageOf(1252)))) << pattern;
    RegexMatch match = regexSearch(pattern, "a(a)[]\\\\()bc " + repeat("a", 100), 1, codePageOf(1252));
    EXPECT_EQ(match.position, 0) << pattern;
    EXPECT_EQ(match.length, 0) << pattern;
  }
}

TEST(RegexValidity, EdgeOfTheLimitsIsValid) {
  const std::vector<std::string> valid = {
      "a", "^", "$", "^$", "*", "a**", "|", "a|", "(a)|", "\\01", "[]", "[^]", "a{2}",
      "(\\b)a", "\\c\\sa", "\\-", repeat("(a)", 99), repeat("(", 99) + "a" + repeat(")", 99),
      "\u0436", "[\u0436-\u044f]", "\U0001F600+",
  };
  for (const std::string& pattern : valid)
    EXPECT_TRUE(regexIsValid(compileRegex(pattern, codePageOf(1252)))) << pattern;
  expectAll({
      {repeat("(a)", 99), repeat("a", 120), 1, 1, 99},
      {repeat("(", 99) + "a" + repeat(")", 99), "ba", 1, 2, 1},
  });
}

}  // namespace
