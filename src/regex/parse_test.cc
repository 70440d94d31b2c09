// Reading patterns: which are valid, and the tree they give (runs of single
// characters, chains of alternatives, groups, and atoms shared by equal
// literals and classes).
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

// The tree in short: a run as "<atoms>", a character element as its atom
// and mark, "|" before an alternative of the element before it, a group as
// "(...)", anchors and back-references as written.
std::string shape(const regex_internal::Parsed& parsed, const regex_internal::Sequence& sequence) {
  using regex_internal::Element;
  std::string out;
  for (const Element& e : sequence) {
    if (e.orPrevious) out += "|";
    switch (e.kind) {
      case Element::kRun:
        out += "<";
        for (int k = e.runBegin; k < e.runBegin + e.runLength; ++k)
          out += (k > e.runBegin ? " " : "") + std::to_string(parsed.runAtoms[k]);
        out += ">";
        break;
      case Element::kCharacters:
        out += std::to_string(e.atom) + (e.minCount == 0 ? (e.unbounded ? "*" : "?") : (e.unbounded ? "+" : ""));
        break;
      case Element::kGroup: out += "(" + shape(parsed, parsed.groups[e.group]) + ")"; break;
      case Element::kLineStart: out += "^"; break;
      case Element::kLineEnd: out += "$"; break;
      case Element::kWordBoundary: out += "\\b"; break;
      case Element::kBackReference: out += "\\" + std::to_string(e.group); break;
    }
  }
  return out;
}

TEST(RegexParse, TreeOfRunsChainsAndGroups) {
  struct Case {
    std::string pattern;
    std::string tree;
    size_t atoms;
  };
  std::string twice = "<";
  for (int round = 0; round < 2; ++round)
    for (int k = 0; k < 26; ++k) twice += (round + k > 0 ? " " : "") + std::to_string(k);
  twice += ">";
  const std::vector<Case> cases = {
      // Equal literals share an atom; "[a]" is a class, not the literal.
      {"abcab", "<0 1 2 0 1>", 3},
      {"ab[a]b", "<0 1 2 1>", 3},
      // A mark ends the run; "|" joins single elements into a chain.
      {"abc*d", "<0 1>2*<3>", 4},
      {"ab|cd", "<0>1|2<3>", 4},
      {"a|b|c", "0|1|2", 3},
      // Groups keep their sequence beside the root; classes written alike
      // share an atom.
      {"x([0-9]+)y([0-9])\\01", "<0>(1+)<2>(<1>)\\1", 3},
      {"^a.b$", "^<0 1 2>$", 3},
      // Beyond the first few, atoms are found by lookup: still shared.
      {"abcdefghijklmnopqrstuvwxyz" "abcdefghijklmnopqrstuvwxyz", twice, 26},
  };
  for (const Case& c : cases) {
    const regex_internal::Parsed parsed = regex_internal::parsePattern(c.pattern, codePageOf(1252));
    ASSERT_TRUE(parsed.valid) << c.pattern;
    EXPECT_EQ(shape(parsed, parsed.root), c.tree) << c.pattern;
    EXPECT_EQ(parsed.atoms.size(), c.atoms) << c.pattern;
  }
}

}  // namespace
