// Groups and back-references during a search: where each group started on
// the current path, the texts recorded at their ")" with a trail to undo
// them when the matcher goes back, and the comparison of a back-reference
// with its group's text under the case rule.
#ifndef VANTOREL_REGEX_CAPTURES_H_
#define VANTOREL_REGEX_CAPTURES_H_

#include <vector>

#include "regex/search.h"
#include "regex/stretches.h"

namespace regex_internal {

struct TrailEntry {
  int group;
  int start;
  int end;
};

struct Captures {
  int groupStart[kMaxGroups + 1];
  int captureStart[kMaxGroups + 1];  // -1: not recorded in this attempt
  int captureEnd[kMaxGroups + 1];
  TrailEntry trail[kMaxGroups + 1];  // the records a give-back undoes
  // Move on whenever a group's text (or a group's start) changes, so that
  // what depends on them is only worked out again when they may have.
  unsigned recordsVersion = 1;
  unsigned startsVersion = 1;
  // Per position from the search's start on: see leastBackReferenceBytes.
  std::vector<int> leastBytes;
};

// Where the text of group g, repeated at pos, ends; -1 when it does not
// match there. `classes` (heavy searches) compares by stretch class, at once;
// without them the characters are compared one by one.
int backReferenceEnd(Captures& captures, Scope& scope, Stretches* classes, int g, int pos);

}  // namespace regex_internal

#endif  // VANTOREL_REGEX_CAPTURES_H_
