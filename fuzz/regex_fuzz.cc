// The program's regular expressions: pattern and text from the input,
// "PATTERN\rTEXT" (a CR never stands inside a configuration or playlist
// line, which is where both come from). Every match the search reports must
// lie inside the searchable text, begin at or after the start position and
// be non-empty, and an invalid pattern never matches.
//
// The searches of an input share one budget of steps, as the searches of a
// read-back do, so a timeout means work that the steps do not count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "regex/regex.h"
#include "fuzz_machine.h"
#include "text/utf8.h"
#include "text/windows_code_pages.h"

namespace {

// The text as far as the search sees it: up to its first NUL.
size_t searchableLength(const std::string& text) {
  size_t nul = text.find('\0');
  return nul == std::string::npos ? text.size() : nul;
}

void checkMatch(const RegexMatch& match, int start, size_t searchable) {
  if (match.position == 0) {
    if (match.length != 0) std::abort();
    return;
  }
  const long long first = start < 1 ? 1 : start;
  if (match.position < first || match.length <= 0) std::abort();
  if (static_cast<long long>(match.position) + match.length - 1 >
      static_cast<long long>(searchable))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest = fuzzBytes(data, size);
  // Both come from decoded files, so both are well-formed UTF-8.
  const std::string pattern = sanitizedUtf8(takeField(rest, '\r'));
  const std::string text = sanitizedUtf8(rest);
  const size_t searchable = searchableLength(text);

  // The one-call form in a code page where every byte is a character.
  RegexBudget budget{kRegexSearchSteps};
  const CodePage western = windowsCodePage(kFuzzCodePages[0]);
  checkMatch(regexSearch(compileRegex(pattern, western), text, 1, budget), 1, searchable);

  // Compiled once in UTF-8, where bytes from 80 up are none: a search from
  // the start, then from behind the start of its match, as a caller walking
  // through a line does (or, without a match, the test at the first byte).
  const Regex regex = compileRegex(pattern, windowsCodePage(kFuzzCodePages[1]));
  const RegexMatch first = regexSearch(regex, text, 1, budget);
  checkMatch(first, 1, searchable);
  if (!regexIsValid(regex) && first.position != 0) std::abort();
  if (first.position != 0) {
    checkMatch(regexSearch(regex, text, first.position + 1, budget), first.position + 1, searchable);
  } else if (!budget.ranOut && regexSearch(regex, text, 1, budget).position == 1 && !budget.ranOut) {
    std::abort();  // the search from the first byte found nothing
  }
  // A start behind the text tries no position at all.
  const int behind = static_cast<int>(text.size()) + 1;
  if (regexSearch(regex, text, behind, budget).position != 0) std::abort();
  return 0;
}
