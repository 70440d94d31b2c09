// What every part of one search shares (the program, the text, the position
// the search started from and its count of work), and the search itself with
// the memory of failed arrivals started after a given number of visits, so
// that tests can compare the remembering matcher with the plain one.
#ifndef VANTOREL_REGEX_SEARCH_H_
#define VANTOREL_REGEX_SEARCH_H_

#include <string_view>

#include "regex/budget.h"
#include "regex/characters.h"
#include "regex/program.h"
#include "regex/regex.h"

namespace regex_internal {

struct Scope {
  const Program& program;
  const Text text;  // the searchable bytes
  const int start;  // 0-based start position, a character boundary
  Budget budget;
};

// regexSearch, with failed arrivals remembered once `visits` nodes were
// tried (regexSearch waits for kMemoAfterVisits; the result never depends on
// it).
RegexMatch searchRememberingAfter(const Regex& regex, std::string_view text, int start,
                                  long long visits, RegexBudget& budget);

}  // namespace regex_internal

#endif  // VANTOREL_REGEX_SEARCH_H_
