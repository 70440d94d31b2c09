#include "text/text.h"

#include "text/test_code_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(TextTest, TrimsSpacesOnlyNeverTabs) {
  EXPECT_EQ(trimSpaces("  a b  "), "a b");
  EXPECT_EQ(trimSpaces("\t a \t"), "\t a \t");
  EXPECT_EQ(trimSpaces("    "), "");
  EXPECT_EQ(trimLeadingSpaces("  a  "), "a  ");
}

TEST(TextTest, UpperCasesAsciiAndTheSevenAccentedLetters) {
  EXPECT_EQ(upperCase("abz AZ 09 [x]", kCp1252), "ABZ AZ 09 [X]");
  const std::string lower = cp1252("\x84\x94\x81\x82\xA4\x86\x87");
  const std::string upper = cp1252("\x8E\x99\x9A\x90\xA5\x8F\x80");
  EXPECT_EQ(upperCase(lower, kCp1252), upper);
  EXPECT_EQ(upperCase(upper, kCp1252), upper);
  // Latin-1 letters such as e-acute (E9) are not touched.
  EXPECT_EQ(upperCase(cp1252("\xE9\xE4"), kCp1252), cp1252("\xE9\xE4"));
  for (unsigned char c : std::string("\x8E\x99\x9A\x90\xA5\x8F\x80")) {
    const char32_t character = kCp1252.characters[c];
    EXPECT_EQ(upperCaseCharacter(lowerCaseCharacter(character, kCp1252), kCp1252), character);
  }
  EXPECT_TRUE(isLetterCharacter(kCp1252.characters[0x87], kCp1252));
  EXPECT_FALSE(isLetterCharacter('3', kCp1252));
  // Ill-formed bytes pass through untouched.
  EXPECT_EQ(upperCase("a\xFF" "b", kCp1252), "A\xFF" "B");
}

TEST(TextTest, ReplacesEveryOccurrenceWithoutRescanningInsertedText) {
  EXPECT_EQ(replaceAll("%X%-%X%", "%X%", "1"), "1-1");
  EXPECT_EQ(replaceAll("aa", "a", "aa"), "aaaa");
  EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(replaceAll("%x%", "%X%", "1"), "%x%");  // case-sensitive
}

TEST(TextTest, SplitsLinesAtCrOrCrLfOnly) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\nb\nc", {"a\nb\nc"}},  // a lone LF stays in the line
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\r\nb\x1a\r\nc", {"a", "b"}},  // 1A ends the text
      {"\x1a" "abc", {}},
      {"a\r\r\n", {"a", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitLines(c.text), c.lines) << c.text;
}

TEST(TextTest, FindsALineBreakByteAnywhere) {
  const struct {
    std::string_view text;
    bool holds;
  } kCases[] = {
      {"", false},
      {"plain name.mp3", false},
      {"\r", true},
      {"\n", true},
      {"new\nline.mp3", true},
      {"ends in CR\r", true},
      {"\rstarts with CR", true},
      {std::string_view("nul\0inside", 11), false},
      {"\xC3\xA9t\xC3\xA9 \x0B\x0C\x85", false},  // other breaks of other rules are no CR or LF
  };
  for (const auto& c : kCases) EXPECT_EQ(holdsLineBreak(c.text), c.holds) << c.text;
}

TEST(TextTest, ReadsDecimalNumbersUpToTheFirstForeignCharacter) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"12", 12}, {"  12pt", 12}, {"\t-3.5x", -3.5}, {"+7", 7}, {"abc", 0},
      {"", 0},    {"12.5", 12.5}, {"1.2.3", 1.2},   {"- 5", 0}, {"007", 7},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(readDecimal(c.text), c.value) << c.text;
}

// Long fractions must come out as the nearest double, as a careful decimal
// reader gives them: digit-by-digit sums drift and can push a value below a
// half over it (14.499999999999999 read as 14.500000000000002 rounds to 15).
TEST(TextTest, ReadsLongFractionsToTheNearestDouble) {
  struct Case {
    const char* text;
    double value;
    long long rounded;
  } cases[] = {
      {"14.499999999999999", 14.499999999999998, 14},
      {"12.49999999999999999999", 12.5, 12},
      {"0.3", 0.3, 0},
      {"1.15", 1.15, 1},
      {"-2.4999999999999999", -2.5, -2},
      {"99.9999999999999", 99.9999999999999, 100},
      {"7.", 7, 7},
      {".5", 0.5, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readDecimal(c.text), c.value) << c.text;
    EXPECT_EQ(roundHalfEven(readDecimal(c.text)), c.rounded) << c.text;
  }
  // Too many digits for a double: no crash, an infinite or vanishing value.
  EXPECT_EQ(readDecimal(std::string(400, '9')), HUGE_VAL);
  EXPECT_EQ(readDecimal("-" + std::string(400, '9')), -HUGE_VAL);
  EXPECT_EQ(readDecimal("0." + std::string(400, '0') + "1"), 0.0);
}

TEST(TextTest, RoundsHalvesToTheEvenNeighbour) {
  EXPECT_EQ(roundHalfEven(12.5), 12);
  EXPECT_EQ(roundHalfEven(13.5), 14);
  EXPECT_EQ(roundHalfEven(20.6), 21);
  EXPECT_EQ(roundHalfEven(-2.5), -2);
  EXPECT_EQ(roundHalfEven(1e300), roundHalfEven(9.2e18));
  EXPECT_EQ(divideHalfEven(355, 2), 178);
  EXPECT_EQ(divideHalfEven(325, 2), 162);
  EXPECT_EQ(divideHalfEven(7, 3), 2);
  EXPECT_EQ(divideHalfEven(-5, 2), -2);
  EXPECT_EQ(divideHalfEven(-7, 2), -4);
  EXPECT_EQ(divideHalfEven(310, 3), 103);
}
