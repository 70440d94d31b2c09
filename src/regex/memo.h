// The memory of failed arrivals: which nodes it watches (chosen when a
// pattern is compiled), when a search starts it, and its table of marks.
//
// Failed arrivals are remembered once a search has tried kMemoAfterVisits
// nodes: an arrival at a node that follows a repetition, at a position, is
// marked when all the work behind it ran out without reaching the end of the
// pattern, not even with an empty match. A marked arrival is skipped, and
// repetitions give back straight to the next unmarked position. This never
// changes a result. What the work behind an arrival can do depends on the
// node, the position, where the groups around the node that have an
// alternative after them start (a failure inside goes back there), and,
// with back-references, on the texts that later back-references will read:
// the start of such a group around the node, and the texts of such groups
// closed before it. Marks hold while the starts stay; the texts of closed
// groups are part of their key (by stretch class, stretches.h), so that
// marks made with one text serve every arrival with an equal text ("aaa"
// found at another place, or in the other case where case does not count).
// The memory takes at most kMemoCells cells of 8 bytes, one per byte of the
// text and a few per memoised node, plus kMaxRecordWords words of marks per
// text; a longer text (or a pattern with more such nodes) is searched without
// it, and marks beyond it are not kept. With this, a
// pattern of a few groups and one back-reference such as "(a*)a*\01b" needs
// about n^2 / 2 arrivals on a line of n characters.
#ifndef VANTOREL_REGEX_MEMO_H_
#define VANTOREL_REGEX_MEMO_H_

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "regex/captures.h"
#include "regex/search.h"
#include "regex/stretches.h"

namespace regex_internal {

constexpr long long kMemoAfterVisits = 2000;
constexpr long long kMemoCells = 4 * 1024 * 1024;
// Failed arrivals remembered per group text take one bit per byte of the
// text for each node and text; all of them together at most this many
// 64-bit words (16 MiB).
constexpr long long kMaxRecordWords = 2 * 1024 * 1024;

// When compiling: gives the node after each repetition a memo slot and
// fills in Program::memoContext and memoRecords. Back-references must be
// resolved (compile.h).
void chooseMemoNodes(Program& program);

// The start rule: how many more visits a search of `searchedBytes` bytes
// (from its start) waits before it remembers failed arrivals, after
// `visits` of them; 0 now, -1 never (no memoised node, or a text too long
// for the memory).
long long memoStartDelay(const Program& program, int searchedBytes, long long visits,
                         long long memoAfter);

struct RecordsHash {
  size_t operator()(const std::vector<std::uint64_t>& key) const;
};

// Per memoised node: a union-find over the positions start..n, stored at
// index position - start + 1 (index 0 is a sentinel). A cell whose stamp is
// the node's current generation is a failed arrival and points to the cell
// of the character boundary before it; any other cell is an open one. `key`
// holds the start positions of the node's groups with an alternative for
// which the marks were made; when they change, the generation moves on and
// the marks are void.
//
// A node whose continuation depends on group texts (Program::memoRecords)
// keeps its marks per texts instead, as bits by position: `records` holds
// the classes of the texts now in force and `marks` their bits (null when
// none were made yet). The bits of a word of positions come first, then a
// summary: a bit per word that holds no open character start. The marks of
// one group's texts are found in a table with open addressing, those of
// several in a map.
struct MemoCell {
  int parent;
  int stamp;
};

// The marks of a node keyed by group texts, made on its first look-up.
struct KeyedMarks {
  int keyedGeneration = 0;  // the generation of MemoSlot the marks belong to
  // Captures::recordsVersion and startsVersion when `marks` was looked up.
  unsigned recordsVersion = 0;
  unsigned startsVersion = 0;
  std::vector<std::uint64_t> records;
  std::uint64_t* marks = nullptr;
  std::vector<std::unique_ptr<std::uint64_t[]>> buffers;  // every text's marks
  std::vector<std::uint64_t> tableKeys;  // a power of two of them, kNoRecord where free
  std::vector<std::uint64_t*> tableMarks;
  std::unordered_map<std::vector<std::uint64_t>, std::uint64_t*, RecordsHash> byRecords;
};

struct MemoSlot {
  std::vector<MemoCell> cells;
  std::vector<int> key;
  int generation = 1;
  std::unique_ptr<KeyedMarks> keyed;
};
// The cells of 8 bytes that a slot itself counts for in the memory's bound.
constexpr long long kSlotCells = (sizeof(MemoSlot) + 7) / 8;

// The memory of one search: its marks, and what it reads beside them (the
// groups' starts and texts, and the stretch classes of the text).
struct Memo {
  Scope& scope;
  const Captures& captures;
  Stretches& stretches;
  std::vector<MemoSlot> slots;  // by memo slot
  long long recordWords = 0;    // words taken by MemoSlot::buffers

  Memo(Scope& searchScope, const Captures& searchCaptures, Stretches& searchStretches)
      : scope(searchScope), captures(searchCaptures), stretches(searchStretches),
        slots(static_cast<size_t>(searchScope.program.memoCount)) {}
};

// The marks of nodes keyed by group texts (Program::memoRecords), kept apart
// from the matcher's inline calls below.
bool keyedMemoFailed(Memo& memo, int slot, int pos);
void keyedMemoMarkFailed(Memo& memo, int slot, int pos);
int keyedMemoLastOpen(Memo& memo, int slot, int pos);
// Records the starts of the node's context groups, on its first marks.
void takeContext(Memo& memo, int slot);

inline bool keyed(const Program& program, int slot) {
  return program.memoRecordsBegin[slot + 1] > program.memoRecordsBegin[slot];
}

// The node's memory, emptied when the groups of its context now start
// elsewhere than when its marks were made.
inline MemoSlot& memoFor(Memo& memo, int slot) {
  MemoSlot& memory = memo.slots[slot];
  const Program& program = memo.scope.program;
  const int* groups = program.memoContext.data() + program.memoContextBegin[slot];
  size_t count = memory.key.size();
  bool same = true;
  for (size_t k = 0; k < count; ++k) {
    if (memory.key[k] != memo.captures.groupStart[groups[k]]) {
      memory.key[k] = memo.captures.groupStart[groups[k]];
      same = false;
    }
  }
  if (!same) ++memory.generation;
  return memory;
}

// The matcher's calls; inline, as they run at every memoised node.
//
// Whether the arrival at the node of `slot` at pos is known to fail.
inline bool memoFailed(Memo& memo, int slot, int pos) {
  if (keyed(memo.scope.program, slot)) return keyedMemoFailed(memo, slot, pos);
  const MemoSlot& memory = memoFor(memo, slot);
  return !memory.cells.empty() && memory.cells[pos - memo.scope.start + 1].stamp == memory.generation;
}

// Marks the arrival as failed.
inline void memoMarkFailed(Memo& memo, int slot, int pos) {
  if (keyed(memo.scope.program, slot)) return keyedMemoMarkFailed(memo, slot, pos);
  Scope& scope = memo.scope;
  MemoSlot& memory = memoFor(memo, slot);
  if (memory.cells.empty()) {
    memory.cells.assign(static_cast<size_t>(scope.text.n - scope.start) + 2, MemoCell{0, 0});
    scope.budget.steps += static_cast<long long>(memory.cells.size());
    takeContext(memo, slot);
  }
  int x = pos - scope.start + 1;
  int before = pos > scope.start ? scope.text.previous(pos) - scope.start + 1 : 0;
  memory.cells[x] = {before, memory.generation};
}

// The largest character start <= pos (itself one) whose arrival is not
// known to fail (the search's start - 1 when there is none).
inline int memoLastOpen(Memo& memo, int slot, int pos) {
  if (keyed(memo.scope.program, slot)) return keyedMemoLastOpen(memo, slot, pos);
  MemoSlot& memory = memoFor(memo, slot);
  if (memory.cells.empty()) return pos;
  MemoCell* cells = memory.cells.data();
  const int generation = memory.generation;
  int x = pos - memo.scope.start + 1;
  for (;;) {
    MemoCell& cell = cells[x];
    if (cell.stamp != generation) break;
    const MemoCell& up = cells[cell.parent];
    if (up.stamp != generation) {
      x = cell.parent;
      break;
    }
    cell.parent = up.parent;  // path halving
    x = up.parent;
  }
  return x - 1 + memo.scope.start;
}

}  // namespace regex_internal

#endif  // VANTOREL_REGEX_MEMO_H_
