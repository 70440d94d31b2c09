// Runs of unbounded repetitions: how far "x*" or "x+" can reach from a
// position. Each such node keeps the last run it measured, so that trying
// it again from a position inside that run costs nothing; a repetition of
// every character but NUL and one byte below 80 (such as "." or "[^/]")
// finds the end of its run with memchr.
#ifndef VANTOREL_REGEX_RUNS_H_
#define VANTOREL_REGEX_RUNS_H_

#include <cstring>

#include "regex/characters.h"
#include "regex/search.h"

namespace regex_internal {

// When compiling: gives every unbounded repetition its run slot and, where
// it has one, its stop byte.
void chooseRuns(Program& program);

// The last position a repetition's run was measured from, and where the run
// of its characters ends there.
struct RunCache {
  int from;
  int end;
};

struct Runs {
  SmallBuffer<RunCache, 8> caches;  // by run slot
  explicit Runs(const Program& program) : caches(static_cast<size_t>(program.runCount)) {
    for (int k = 0; k < program.runCount; ++k) caches.data[k] = {-1, -1};
  }
};

// Where the run of the unbounded node's characters from pos ends. Inline:
// the matcher calls it at every unbounded repetition.
inline int runEnd(Runs& runs, Scope& scope, const Node& node, int pos) {
  RunCache& cache = runs.caches.data[node.runSlot];
  if (cache.from >= 0 && pos >= cache.from && pos <= cache.end) return cache.end;
  const unsigned char* bytes = scope.text.bytes;
  const int n = scope.text.n;
  int end;
  if (node.stopByte >= 0 && cache.from < pos) {  // no measured run ahead
    const void* stop = std::memchr(bytes + pos, node.stopByte, static_cast<size_t>(n - pos));
    end = stop == nullptr ? n : static_cast<int>(static_cast<const unsigned char*>(stop) - bytes);
    scope.budget.steps += end - pos;
  } else {
    const Atom& atom = scope.program.atoms[node.atom];
    end = pos;
    if (atom.asciiOnly) {
      while (end < n && takesByte(atom, bytes[end])) {
        if (end == cache.from) {
          end = cache.end;
          break;
        }
        ++end;
        ++scope.budget.steps;
      }
    } else {
      int length;
      while (end < n && takesAt(scope.program, atom, scope.text, end, length)) {
        if (end == cache.from) {
          end = cache.end;
          break;
        }
        end += length;
        ++scope.budget.steps;
      }
    }
  }
  cache = {pos, end};
  return end;
}

}  // namespace regex_internal

#endif  // VANTOREL_REGEX_RUNS_H_
