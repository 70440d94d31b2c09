// The stretch classes against a direct comparison: two stretches of whole
// characters are the same (sameStretch) and have the same class
// (stretchClass) exactly when their characters are equal one by one under
// the back-references' case rule, an ill-formed byte equal to nothing but
// itself at the same place. Random texts of letters in both cases, accented
// pairs, characters of one to four bytes and ill-formed bytes.
#include "regex/stretches.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "regex/compile.h"
#include "regex/testing/regex_cases.h"

namespace {

using namespace regex_internal;
using regex_testing::codePageOf;

// The folded characters of a text from `start` on, and their byte offsets
// (one more offset for the end); ill-formed bytes become distinct values
// beyond every character.
struct Decoded {
  std::vector<char32_t> folded;
  std::vector<int> offsets;
};

Decoded decode(const Program& program, const Text& text, int start) {
  Decoded out;
  for (int p = start; p < text.n;) {
    int width;
    const char32_t c = text.at(p, width);
    out.folded.push_back(c >= kIllFormed ? kIllFormed + 0x1000 + static_cast<char32_t>(p)
                                         : foldedForBackReference(program, c));
    out.offsets.push_back(p);
    p += width;
  }
  out.offsets.push_back(text.n);
  return out;
}

bool sameDirectly(const Decoded& d, int a, int b, int length) {
  for (int k = 0; k < length; ++k)
    if (d.folded[a + k] != d.folded[b + k]) return false;
  return true;
}

TEST(RegexStretches, ClassesAreEqualExactlyForEqualTexts) {
  const char* const pieces[] = {"a", "a", "A", "b", "B", "\u00e4", "\u00c4", "\u0436", "\u0416",
                                "\u4e2d", "\U0001F600", "\xff", "\xe2\x82", "x"};
  std::mt19937 rng(20261217);
  // Folded ("(a)\01": letters match both cases) and exact ("\c").
  for (const char* pattern : {"(a)\\01", "\\c(a)\\01"}) {
    const Program program = compileProgram(pattern, codePageOf(1252));
    ASSERT_TRUE(program.valid);
    for (int round = 0; round < 60; ++round) {
      std::string bytes;
      for (int k = static_cast<int>(rng() % 40); k > 0; --k) bytes += pieces[rng() % std::size(pieces)];
      const Text text{reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size())};
      const int start = bytes.empty() ? 0 : static_cast<int>(rng() % 3);
      if (start > text.n || (start < text.n && !text.isBoundary(start))) continue;
      Scope scope{program, text, start, startBudget(1000000000, 1000000000)};
      Stretches stretches;
      const Decoded d = decode(program, text, start);
      const int count = static_cast<int>(d.folded.size());
      for (int length = 1; length <= count; ++length) {
        for (int a = 0; a + length <= count; ++a) {
          for (int b = 0; b + length <= count; ++b) {
            const bool expected = sameDirectly(d, a, b, length);
            ASSERT_EQ(sameStretch(stretches, scope, a, b, length), expected)
                << pattern << " " << bytes << ": " << a << ", " << b << ", " << length;
            const bool sameClass =
                stretchClass(stretches, scope, d.offsets[a], d.offsets[a + length]) ==
                stretchClass(stretches, scope, d.offsets[b], d.offsets[b + length]);
            ASSERT_EQ(sameClass, expected) << pattern << " " << bytes << ": " << a << ", " << b << ", "
                                           << length;
          }
        }
      }
      // Only the empty text has class 0.
      EXPECT_EQ(stretchClass(stretches, scope, start, start), 0u);
    }
  }
}

}  // namespace
