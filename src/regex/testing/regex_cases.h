// What the regular expression tests share: the code pages they search in,
// a table of search cases checked through the public API, and small text
// helpers.
#ifndef VANTOREL_REGEX_TESTING_REGEX_CASES_H_
#define VANTOREL_REGEX_TESTING_REGEX_CASES_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/regex.h"
#include "text/windows_code_pages.h"

namespace regex_testing {

// 1251, 1252 or 65001.
inline const CodePage& codePageOf(int number) {
  static const CodePage cp1251 = windowsCodePage(1251);
  static const CodePage cp1252 = windowsCodePage(1252);
  static const CodePage utf8 = windowsCodePage(kUtf8CodePage);
  return number == 1251 ? cp1251 : number == 1252 ? cp1252 : utf8;
}

struct SearchCase {
  std::string pattern;
  std::string text;
  int start;
  int position;
  int length;
};

inline std::string describe(const SearchCase& c) {
  std::string shown;
  for (unsigned char byte : c.text) {
    if (byte < 0x20 || byte >= 0x7F) {
      const char* digits = "0123456789ABCDEF";
      shown += "\\x";
      shown += digits[byte >> 4];
      shown += digits[byte & 15];
    } else {
      shown += static_cast<char>(byte);
    }
  }
  if (shown.size() > 80) shown = shown.substr(0, 60) + "... (" + std::to_string(c.text.size()) + " bytes)";
  return "pattern \"" + c.pattern + "\" text \"" + shown + "\" start " + std::to_string(c.start);
}

// Patterns and texts are UTF-8; positions and lengths count its bytes.
inline void expectAll(const std::vector<SearchCase>& cases, int codePage = 1252) {
  for (const SearchCase& c : cases) {
    RegexMatch match = regexSearch(c.pattern, c.text, c.start, codePageOf(codePage));
    EXPECT_EQ(match.position, c.position) << describe(c) << " code page " << codePage;
    EXPECT_EQ(match.length, c.length) << describe(c) << " code page " << codePage;
  }
}

inline std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += piece;
  return out;
}

}  // namespace regex_testing

#endif  // VANTOREL_REGEX_TESTING_REGEX_CASES_H_
