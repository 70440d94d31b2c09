// A reference matcher for the tests: a plain, unbounded backtracking reading
// of the dialect as regex.h writes it, with a parser of its own and none of
// the engine's shortcuts (no prefilter, runs, guards, memory or stretch
// classes). The agreement tests and the differential fuzz target compare
// the engine with it.
#ifndef VANTOREL_REGEX_TESTING_REFERENCE_MATCHER_H_
#define VANTOREL_REGEX_TESTING_REFERENCE_MATCHER_H_

#include <string_view>

#include "regex/regex.h"
#include "text/code_page.h"

namespace regex_testing {

struct ReferenceResult {
  bool valid = false;     // the pattern is valid
  bool finished = false;  // the search ended within its steps
  RegexMatch match;       // when valid and finished
};

// Searches like regexSearch, trying elements and characters at most
// `maxSteps` times in all; past that, `finished` is false.
ReferenceResult referenceSearch(std::string_view pattern, std::string_view text, int start,
                                const CodePage& codePage, long long maxSteps);

}  // namespace regex_testing

#endif  // VANTOREL_REGEX_TESTING_REFERENCE_MATCHER_H_
