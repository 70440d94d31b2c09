// The public face of the regular expressions (regex.h) and the search loop:
// the searchable text, the start positions the prefilter leaves, one attempt
// at each, and the budget charged however the search ends.
#include "regex/regex.h"

#include <cstring>
#include <utility>

#include "regex/compile.h"
#include "regex/match.h"
#include "regex/memo.h"
#include "regex/prefilter.h"
#include "regex/search.h"

namespace regex_internal {
namespace {

constexpr size_t kMaxText = 0x7ffffff0;  // longer texts are searched in their first part
constexpr long long kLiteralSteps = 3;    // of an attempt that matches a pattern of literals

}  // namespace

RegexMatch searchRememberingAfter(const Regex& regex, std::string_view text, int start,
                                  long long visits, RegexBudget& budget) {
  if (!regexIsValid(regex)) return {};
  const Program& program = *regex.program;
  size_t size = text.size();
  if (const void* nul = std::memchr(text.data(), 0, size))
    size = static_cast<size_t>(static_cast<const char*>(nul) - text.data());
  if (size > kMaxText) size = kMaxText;
  const int n = static_cast<int>(size);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const Text searched{bytes, n};
  int first = start <= 0 ? 0 : start - 1;
  if (first >= n) return {};
  while (!searched.isBoundary(first))
    if (++first >= n) return {};

  // Every match holds a character that begins with one of the required
  // bytes. (Patterns that only start at line starts or at one known byte
  // have none: they find out as fast by trying.)
  if (lacksRequiredBytes(program, searched, first)) return {};

  if (budget.steps <= 0) {
    budget.ranOut = true;
    return {};
  }
  int s = nextCandidate(program, searched, first, first);
  if (s < 0) return {};
  if (program.literalLength > 0 && budget.steps >= kLiteralSteps) {
    // A pattern of fixed literals matches where the prefilter stopped; the
    // steps are those of its attempt: the literals, the end of the pattern
    // and, unless the match ends the text (longest match), the look for a
    // point to take up.
    const int end = s + program.literalLength;
    budget.steps -= end == n && !program.shortest ? kLiteralSteps - 1 : kLiteralSteps;
    return {s + 1, program.literalLength};
  }
  Search search(program, searched, first, visits, budget.steps);
  // The steps done are taken off the budget however the search ends.
  struct Charge {
    RegexBudget& budget;
    const Search& search;
    ~Charge() { chargeBudget(budget, search.scope.budget); }
  } charge{budget, search};
  for (; s >= 0; s = nextCandidate(program, searched, first, s)) {
    int length = attempt(search, s);
    if (length > 0) return {s + 1, length};
    if (search.scope.budget.stopped) break;
    s += bytes[s] < 0x80 ? 1 : searched.lengthAt(s);
  }
  return {};
}

}  // namespace regex_internal

Regex compileRegex(std::string_view pattern, const CodePage& codePage) {
  regex_internal::Program program = regex_internal::compileProgram(pattern, codePage);
  if (!program.valid) return {};
  return {std::make_shared<const regex_internal::Program>(std::move(program))};
}

bool regexIsValid(const Regex& regex) { return regex.program != nullptr && regex.program->valid; }

RegexMatch regexSearch(const Regex& regex, std::string_view text, int start) {
  RegexBudget budget{kRegexSearchSteps};
  return regex_internal::searchRememberingAfter(regex, text, start, regex_internal::kMemoAfterVisits,
                                                budget);
}

RegexMatch regexSearch(const Regex& regex, std::string_view text, int start, RegexBudget& budget) {
  return regex_internal::searchRememberingAfter(regex, text, start, regex_internal::kMemoAfterVisits,
                                                budget);
}

RegexMatch regexSearch(std::string_view pattern, std::string_view text, int start,
                       const CodePage& codePage) {
  return regexSearch(compileRegex(pattern, codePage), text, start);
}

bool regexMatchesAtStart(const Regex& regex, std::string_view text) {
  return regexSearch(regex, text, 1).position == 1;
}
