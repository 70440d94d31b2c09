// Back-references compared with their group's text (captures.h).
#include "regex/captures.h"

#include <algorithm>

namespace regex_internal {
namespace {

// The fewest bytes that the text from `from` to `to` (character starts) can
// match as a back-reference: every character counts the shorter of its two
// cases. Made on first use from a table over the whole text.
int leastBackReferenceBytes(Captures& captures, Scope& scope, int from, int to) {
  std::vector<int>& leastBytes = captures.leastBytes;
  const Text& text = scope.text;
  if (leastBytes.empty()) {
    leastBytes.assign(static_cast<size_t>(text.n - scope.start) + 1, 0);
    for (int p = scope.start; p < text.n;) {
      int length;
      const char32_t c = text.at(p, length);
      int least = length;
      for (const auto& [lower, upper] : scope.program.accentPairs) {
        if (c == lower) least = std::min(least, utf8Length(upper));
        if (c == upper) least = std::min(least, utf8Length(lower));
      }
      for (int k = 1; k <= length; ++k)
        leastBytes[p + k - scope.start] = leastBytes[p - scope.start] + least;
      p += length;
    }
    scope.budget.steps += text.n - scope.start;
  }
  return leastBytes[to - scope.start] - leastBytes[from - scope.start];
}

}  // namespace

int backReferenceEnd(Captures& captures, Scope& scope, Stretches* classes, int g, int pos) {
  int earlier = captures.captureStart[g];
  const int earlierEnd = captures.captureEnd[g];
  const Text& text = scope.text;
  if (classes != nullptr) {
    // Heavy searches compare by class, at once.
    ++scope.budget.steps;
    const Stretches& st = madeStretches(*classes, scope);
    const int a = st.character[earlier - scope.start];
    const int b = st.character[earlierEnd - scope.start];
    if (st.illFormedBefore[b] != st.illFormedBefore[a]) return -1;
    const int at = st.character[pos - scope.start];
    if (at + (b - a) > st.count || !sameStretch(*classes, scope, a, at, b - a)) return -1;
    return scope.start + st.offset[at + (b - a)];
  }
  // A text too short for it fails at once.
  if (earlierEnd - earlier > text.n - pos &&
      (!scope.program.foldChangesLength ||
       leastBackReferenceBytes(captures, scope, earlier, earlierEnd) > text.n - pos))
    return -1;
  while (earlier < earlierEnd) {
    if (pos >= text.n) return -1;
    ++scope.budget.steps;
    int recordedLength;
    int length;
    const char32_t recorded = text.at(earlier, recordedLength);
    const char32_t here = text.at(pos, length);
    if (recorded >= kIllFormed || here >= kIllFormed ||
        foldedForBackReference(scope.program, recorded) != foldedForBackReference(scope.program, here))
      return -1;
    earlier += recordedLength;
    pos += length;
  }
  return pos;
}

}  // namespace regex_internal
