// Guards of repetitions (guards.h): their choice when compiling and the
// search for the last guarded character when giving back.
#include "regex/guards.h"

#include <algorithm>
#include <cstdint>

namespace regex_internal {

// Picks, at compile time, the repetitions that may skip hopeless give-backs, and finds at match
// time where such a repetition can stop. The first function stores the next node's first atom as
// the guard, with a slot and up to two bytes for the fast scan in lastGuarded. The second answers
// the remaining cases, from a table per slot or by stepping back through the text.
void chooseGuards(Program& program) {
  for (Node& node : program.nodes) {
    if (node.kind != Node::kCharacters || (!node.unbounded && node.minCount == 1)) continue;
    const Node& target = program.nodes[node.next];
    if ((target.kind != Node::kSequence &&
         (target.kind != Node::kCharacters || target.minCount != 1)) ||
        target.alternative >= 0)
      continue;
    // A failing node climbs its enclosing groups and takes the first alternative found before any
    // give-back, so skipping the failure would lose that alternative.
    bool straightBack = true;
    for (int g = target.enclosing; g >= 0; g = program.nodes[g].enclosing) {
      if (program.nodes[g].alternative >= 0) straightBack = false;
    }
    if (!straightBack) continue;
    node.guard = target.atom;
    node.guardSlot = program.guardCount++;
    const Atom& guard = program.atoms[target.atom];
    int members = 0;
    bool ascii = true;
    forEachSpan(guard, program, [&](char32_t first, char32_t last) {
      if (last >= 0x80) ascii = false;
      for (char32_t c = std::max<char32_t>(first, 1); c <= last && c < 0x80; ++c) {
        if (members < 2) node.guardBytes[members] = static_cast<std::int8_t>(c);
        ++members;
      }
    });
    if (guard.set >= 0 && program.sets[guard.set].illFormed) ascii = false;
    node.guardAscii = ascii;
    // For [0-9] the slots held 0 and 1 of ten members; -1 makes lastGuarded test each byte against
    // the atom instead.
    if (!ascii || members > 2) node.guardBytes[0] = node.guardBytes[1] = -1;
  }
}

int lastGuardedByTableOrCharacter(Scope& scope, GuardTables* tables, const Node& node, int from,
                                  int low) {
  const Text& text = scope.text;
  const int n = text.n;
  if (from >= n) {
    if (n <= low) return low - 1;
    from = text.previous(n);
  }
  int at = from;
  const Atom& guard = scope.program.atoms[node.guard];
  if (tables != nullptr) {
    // Heavy searches give back over the same stretches again and again.
    std::vector<int>& table = tables->bySlot[node.guardSlot];
    if (table.empty()) {
      table.resize(static_cast<size_t>(n - scope.start));
      // With start 0, text "a=b" and guard "=", the table becomes -1, 1, 1.
      int last = scope.start - 1;
      for (int p = scope.start; p < n;) {
        int length;
        if (atomTakes(guard, scope.program.sets.data(), scope.program.ranges.data(), text.at(p, length)))
          last = p;
        for (int k = 0; k < length; ++k) table[p + k - scope.start] = last;
        p += length;
      }
      scope.budget.steps += n - scope.start;
    }
    ++scope.budget.steps;
    int found = at >= scope.start ? table[at - scope.start] : scope.start - 1;
    // The table ignores low: a hit at 3 with low 5 gives 4, meaning none.
    return found < low ? low - 1 : found;
  }
  for (;;) {
    ++scope.budget.steps;
    int length;
    if (takesAt(scope.program, guard, text, at, length)) return at;
    // Tested after low itself was tried, and before stepping below it.
    if (at <= low) return low - 1;
    at = text.previous(at);
  }
}

}  // namespace regex_internal
