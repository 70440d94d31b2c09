// The count of a search's work against its budget. A step is one node
// tried, one point taken up, or one character (or word of marks) looked at
// by a repetition, a give-back or a back-reference; tables count what they
// cost to make. The matcher counts a step per node and compares with a
// checkpoint: past the limit the search stops; before it, a part of the
// search (the memory of failed arrivals, memo.h) may ask to be woken after
// a number of visits.
#ifndef VANTOREL_REGEX_BUDGET_H_
#define VANTOREL_REGEX_BUDGET_H_

#include <algorithm>

#include "regex/regex.h"

namespace regex_internal {

struct Budget {
  long long steps = 0;   // work done: visits plus characters compared
  long long visits = 0;  // nodes tried and points taken up
  long long limit;       // the steps the search may do
  long long checkpoint;  // the step count at which the matcher looks again
  bool stopped = false;  // it needed more than its limit
};

// A budget of `limit` steps whose first checkpoint comes after `firstLook`
// steps at most.
inline Budget startBudget(long long limit, long long firstLook) {
  Budget budget;
  budget.limit = limit;
  budget.checkpoint = std::min(firstLook, limit);
  return budget;
}

// At a checkpoint: whether the search must stop (it did more than its
// limit); if not, the next checkpoint is the limit.
inline bool budgetSpent(Budget& budget) {
  if (budget.steps > budget.limit) {
    budget.stopped = true;
    return true;
  }
  budget.checkpoint = budget.limit;
  return false;
}

// Brings the next checkpoint forward to `wait` steps from now, when that
// comes before the limit.
inline void wakeAfter(Budget& budget, long long wait) {
  if (wait < budget.limit - budget.steps) budget.checkpoint = budget.steps + wait;
}

// Takes the steps done off the caller's budget, and tells it when the
// search stopped.
inline void chargeBudget(RegexBudget& caller, const Budget& done) {
  caller.steps -= done.steps;
  if (done.stopped) caller.ranOut = true;
}

}  // namespace regex_internal

#endif  // VANTOREL_REGEX_BUDGET_H_
