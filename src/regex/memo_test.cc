// The memory of failed arrivals never changes a result, and keeps searches
// with a back-reference exact on long lines.
#include "regex/memo.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "regex/regex.h"
#include "regex/search.h"
#include "regex/testing/regex_cases.h"

namespace {

using namespace regex_testing;

// A few groups and one back-reference stay exact on lines of 3,000 bytes,
// within the fixed part of a read-back's budget: failed arrivals after a
// group are remembered per text of the group.
TEST(RegexBoundedWork, OneBackReferenceIsExactOnLongLines) {
  // With the four bytes "xaab" the text has 3,000 bytes. The "x" separates this long run from the
  // only "b", so nearly all starts in it have to fail before the match is found.
  const std::string a2996 = repeat("a", 2996);
  struct Case {
    std::string pattern;
    std::string text;
    int position;
    int length;
  };
  const Case cases[] = {
      {"(a*)a*\\01b", a2996 + "xaab", 2998, 3},
      {"(a*)a*a*a*\\01b", a2996 + "xaab", 2998, 3},
      {"(a*)x?a*\\01b", a2996 + "xaab", 2995, 6},
      {"(A*)a*\\01b", a2996 + "xaab", 2998, 3},  // both cases
      {"(a*)a*\\01b\\c", repeat("A", 2996) + "xaab", 2998, 3},
      {"(a*)(b*)a*\\01\\02c", repeat("ab", 1497) + "c", 2991, 5},
      {"(.*)=.*\\01$", repeat("k", 1500) + "=" + repeat("k", 1495) + "v=kv", 2996, 5},
      {"(a*)a*\\01b", repeat("\u00e4", 1498) + "xaab", 2998, 3},
      {"(\u00e4*)\u00e4*\\01b", repeat("\u00e4", 1498) + "x\u00e4\u00e4b", 2998, 5},
      {"(a*)a*\\01b", a2996 + "xaac", 0, 0},
  };
  for (const Case& c : cases) {
    // On 3,000 bytes, n^2 / 2 is 4.5 million arrivals, so this limit leaves room for the steps
    // that each of them costs.
    RegexBudget budget{100000000};
    const RegexMatch match = regexSearch(compileRegex(c.pattern, codePageOf(1252)), c.text, 1, budget);
    // A search that runs out may return a partial result, so this is checked apart from position
    // and length.
    EXPECT_FALSE(budget.ranOut) << c.pattern;
    EXPECT_EQ(match.position, c.position) << c.pattern;
    EXPECT_EQ(match.length, c.length) << c.pattern;
  }
}

// Random patterns of every kind of element over short texts: remembering
// failed arrivals from the first step on must never change a result.
std::string randomElement(std::mt19937& rng, int depth, int& groups);

// Builds one to four chains; after each element another alternative follows with a chance of one
// in four. `groups` is shared through the recursion, so it numbers the groups in the order of
// their "(", as the parser does.
std::string randomSequence(std::mt19937& rng, int depth, int& groups) {
  std::string out;
  int chains = 1 + static_cast<int>(rng() % 4);
  for (int k = 0; k < chains; ++k) {
    out += randomElement(rng, depth, groups);
    while (rng() % 4 == 0) out += "|" + randomElement(rng, depth, groups);
  }
  return out;
}

std::string randomElement(std::mt19937& rng, int depth, int& groups) {
  static const char* const characters[] = {"a",     "b",    "x",     "A",      ".",
                                           "[ab]",  "[^a]", "[a-b]", "\\x61",  "\\n",
                                           "\u0436", "\U0001F600", "[\u0436\U0001F600]", "[^\u0436]"};
  static const char* const marks[] = {"", "", "?", "*", "+"};
  switch (rng() % 10) {
    case 0:
      // Both bounds keep patterns small: groups nest at most two deep, and at most six of them
      // keep a back-reference's number to one digit after the "0".
      if (depth < 2 && groups < 6) {
        // Counted before the inside is built, so a back-reference in there can name the group that
        // is still open.
        ++groups;
        // No repetition mark is added, as the parser rejects one after ")".
        return "(" + randomSequence(rng, depth + 1, groups) + ")";
      }
      return "a";
    case 1: {
      unsigned kind = rng() % 6;
      if (kind == 0) return "^";
      if (kind == 1) return "$";
      if (kind == 2) return "\\b";
      if (kind == 3 && groups > 0) return "\\0" + std::to_string(1 + rng() % groups);
      return "a";
    }
    default:
      return std::string(characters[rng() % std::size(characters)]) + marks[rng() % 5];
  }
}

TEST(RegexBoundedWork, RememberingFailedArrivalsNeverChangesResults) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(20240611);
  // Characters of one to four bytes, and an ill-formed byte.
  const char* const alphabet[] = {"a", "a", "a", "b", "b", "b", "x", "x", "A", "\n", "\r", " ",
                                  "\u0436", "\u4e2d", "\U0001F600", "\xff"};
  int compared = 0;
  for (int round = 0; round < 20000; ++round) {
    int groups = 0;
    std::string pattern = randomSequence(rng, 0, groups);
    if (rng() % 5 == 0) pattern = "\\s" + pattern;
    if (rng() % 8 == 0) pattern += "\\c";
    Regex regex = compileRegex(pattern, codePageOf(1252));
    // Some patterns are invalid by chance, such as a lone "\b", which has no element the parser
    // counts.
    if (!regexIsValid(regex)) continue;
    std::string text;
    int length = static_cast<int>(rng() % 40);
    for (int k = 0; k < length; ++k) text += alphabet[rng() % std::size(alphabet)];
    // Ranges from 0 to one past the last byte, so starts outside the text are tried too.
    int start = static_cast<int>(rng() % (text.size() + 2));
    RegexBudget plainBudget{kRegexSearchSteps};
    // The largest delay is never reached, so this run keeps no memory and serves as the reference.
    // A delay of 0 below remembers from the first visit. Each run has its own budget, so that none
    // spends another's steps.
    RegexMatch plain = regex_internal::searchRememberingAfter(regex, text, start,
                                                   std::numeric_limits<long long>::max(), plainBudget);
    RegexBudget rememberingBudget{kRegexSearchSteps};
    RegexMatch remembering = regex_internal::searchRememberingAfter(regex, text, start, 0, rememberingBudget);
    RegexMatch usual = regexSearch(regex, text, start);
    ASSERT_EQ(remembering.position, plain.position) << pattern << " / " << text << " / " << start;
    ASSERT_EQ(remembering.length, plain.length) << pattern << " / " << text << " / " << start;
    ASSERT_EQ(usual.position, plain.position) << pattern << " / " << text << " / " << start;
    ASSERT_EQ(usual.length, plain.length) << pattern << " / " << text << " / " << start;
    ++compared;
  }
  // Guards against a test that passes because nearly all patterns were skipped as invalid.
  EXPECT_GT(compared, 10000);
}

// Groups with repetitions and back-references (failed arrivals remembered per
// group text, back-references compared by class) over longer texts with both
// cases, a character of two bytes and an ill-formed byte: the results are
// the plain matcher's.
TEST(RegexBoundedWork, RememberingPerGroupTextNeverChangesResults) {
  std::mt19937 rng(20261216);
  const char* const pieces[] = {"a*", "a+", "a?", "[ab]*", ".*", "b", "x", "A*", "\u00e4*", "[^x]*", "a", "b?", ".?"};
  const char* const alphabet[] = {"a", "a", "a", "A", "b", "x", "\u00e4", "\u00c4", "\xff"};
  int compared = 0;
  for (int round = 0; round < 4000; ++round) {
    int groups = 0;
    std::string pattern;
    const int elements = 2 + static_cast<int>(rng() % 5);
    for (int k = 0; k < elements; ++k) {
      const unsigned kind = rng() % 10;
      // Once four groups exist, kinds 0 to 2 fall through to the back-reference branch, so six in
      // ten further elements are references. Before the first group, kinds 3 to 5 become plain
      // pieces.
      if (kind < 3 && groups < 4) {
        ++groups;
        pattern += "(";
        for (int m = 1 + static_cast<int>(rng() % 3); m > 0; --m) pattern += pieces[rng() % std::size(pieces)];
        pattern += ")";
        // When "b" is taken instead, the group can be left without a text, a state that
        // recordMarks keys with all bits set.
        if (rng() % 4 == 0) pattern += "|b";
      } else if (kind < 6 && groups > 0) {
        // Groups hold only pieces here, so a reference names a group already closed, whose text is
        // part of the key of the marks.
        pattern += "\\0" + std::to_string(1 + rng() % groups);
      } else {
        pattern += pieces[rng() % std::size(pieces)];
      }
    }
    if (rng() % 6 == 0) pattern = "\\s" + pattern;
    if (rng() % 6 == 0) pattern += "\\c";
    const Regex regex = compileRegex(pattern, codePageOf(round % 2 == 0 ? 1252 : 1251));
    if (!regexIsValid(regex)) continue;
    std::string text;
    const int length = static_cast<int>(rng() % 80);
    for (int k = 0; k < length; ++k) text += alphabet[rng() % std::size(alphabet)];
    // A short text can end before the start, for instance an empty one with start 4.
    const int start = 1 + static_cast<int>(rng() % 4);
    RegexBudget plainBudget{kRegexSearchSteps};
    const RegexMatch plain = regex_internal::searchRememberingAfter(
        regex, text, start, std::numeric_limits<long long>::max(), plainBudget);
    // Without a finished reference run there is nothing exact to compare with.
    if (plainBudget.ranOut) continue;
    RegexBudget rememberingBudget{kRegexSearchSteps};
    const RegexMatch remembering = regex_internal::searchRememberingAfter(regex, text, start, 0, rememberingBudget);
    // Making and clearing marks is charged to the budget as well, yet the search must still finish
    // wherever the plain one did.
    ASSERT_FALSE(rememberingBudget.ranOut) << pattern << " / " << text;
    ASSERT_EQ(remembering.position, plain.position) << pattern << " / " << text << " / " << start;
    ASSERT_EQ(remembering.length, plain.length) << pattern << " / " << text << " / " << start;
    ++compared;
  }
  // At least 3,001 of the 4,000 rounds must get past both skips.
  EXPECT_GT(compared, 3000);
}

}  // namespace
