// The regular expressions against the tests' reference matcher
// (src/regex/testing/reference_matcher.h), on the regex target's inputs:
// "PATTERN\rTEXT", both taken as they are (ill-formed bytes included, which
// the dialect reads too). In each of the code pages 1252, 1251 and 65001 the
// two must agree on whether the pattern is valid and, wherever the
// reference finishes within its small budget of steps and the engine within
// its own, on the match from the first byte and on the match from behind
// the start of that one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_machine.h"
#include "regex/regex.h"
#include "regex/testing/reference_matcher.h"
#include "text/windows_code_pages.h"

namespace {

constexpr long long kReferenceSteps = 20000;

// Both searches from `start`; false when they disagree.
bool agree(const std::string& pattern, const Regex& regex, const std::string& text, int start,
           const CodePage& codePage, RegexMatch& found) {
  const regex_testing::ReferenceResult expected =
      regex_testing::referenceSearch(pattern, text, start, codePage, kReferenceSteps);
  if (expected.valid != regexIsValid(regex)) return false;
  found = {};
  if (!expected.valid || !expected.finished) return true;
  RegexBudget budget{kRegexSearchSteps};
  const RegexMatch match = regexSearch(regex, text, start, budget);
  if (budget.ranOut) return true;
  found = match;
  return match.position == expected.match.position && match.length == expected.match.length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest = fuzzBytes(data, size);
  const std::string pattern(takeField(rest, '\r'));
  const std::string text(rest);
  for (int number : {1252, 1251, 65001}) {
    const CodePage codePage = windowsCodePage(number);
    const Regex regex = compileRegex(pattern, codePage);
    RegexMatch first;
    if (!agree(pattern, regex, text, 1, codePage, first)) std::abort();
    RegexMatch second;
    if (first.position != 0 && !agree(pattern, regex, text, first.position + 1, codePage, second))
      std::abort();
  }
  return 0;
}
