// The backtracking matcher: one attempt at one start position walks the
// program's nodes over the text and returns the selected match's length.
//
// The matcher keeps its points on an explicit stack. Groups never repeat, so
// a path passes every node at most once: the stack holds at most one point
// per repetition and one marker per remembered node, whatever the length of
// the text (".*" over 100,000 characters needs one frame). A failure inside a
// group goes back to the group's start and the alternative after it; one
// outside all groups takes up the most recent point. The parts it calls on:
// runs (how far a repetition reaches), guards (where a give-back may stop),
// captures (groups and back-references), the memory of failed arrivals
// (memo, with the stretch classes) and the budget of steps.
#ifndef VANTOREL_REGEX_MATCH_H_
#define VANTOREL_REGEX_MATCH_H_

#include <memory>

#include "regex/captures.h"
#include "regex/guards.h"
#include "regex/memo.h"
#include "regex/runs.h"
#include "regex/search.h"
#include "regex/stretches.h"

namespace regex_internal {

// A frame of the matcher's stack. count >= 0: a repetition's point, count is
// the number of bytes it kept last (whole characters; taken up, it keeps
// fewer) and aux the height of the capture trail. count < 0: a marker of an
// arrival, aux the number of ends reached before it.
struct Frame {
  int node;
  int pos;
  int count;
  int aux;
};

// The tables of a search that remembers failed arrivals, made when it
// starts to, kept out of the way of light searches.
struct Remembering {
  Stretches stretches;  // made on first use
  Memo memo;
  GuardTables guards;
  Remembering(Scope& scope, const Captures& captures) : memo(scope, captures, stretches) {
    guards.bySlot.resize(static_cast<size_t>(scope.program.guardCount));
  }
};

// The state of the search over one text, shared by its attempts.
struct Search {
  Scope scope;
  const long long memoAfter;  // visits before failed arrivals are remembered
  int endCount = 0;           // ends of the pattern reached
  SmallBuffer<Frame, 64> stack;
  Runs runs;
  Captures captures;
  std::unique_ptr<Remembering> remembering;  // null until the memory starts

  Search(const Program& program, const Text& text, int start, long long memoAfterVisits, long long limit)
      : scope{program, text, start, startBudget(limit, memoAfterVisits)},
        memoAfter(memoAfterVisits),
        stack(static_cast<size_t>(program.maxDepth) + 1),
        runs(program) {}
};

// Tries the start position s; returns the selected match's length or -1.
// When the budget runs out, the search's budget says so (stopped) and the
// match recorded so far at s, if any, is returned.
int attempt(Search& search, int s);

}  // namespace regex_internal

#endif  // VANTOREL_REGEX_MATCH_H_
