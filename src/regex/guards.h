// Guards: give-backs that leave the next node a character it cannot take
// fail at once and come straight back, so a repetition skips them when that
// failure could only lead straight back to the same point (the next node
// takes one character, has no alternative and no group around it has one).
// The repetition then gives back to the last character the next node takes:
// eight bytes at a time for one or two such bytes below 80, a byte at a time
// for other ASCII guards, a character at a time otherwise, and from a table
// made once per search when failed arrivals are remembered (memo.h).
#ifndef VANTOREL_REGEX_GUARDS_H_
#define VANTOREL_REGEX_GUARDS_H_

#include <cstdint>
#include <cstring>
#include <vector>

#include "regex/search.h"

namespace regex_internal {

// When compiling: the guards of the repetitions, and their bytes.
void chooseGuards(Program& program);

// Per node with a guard (guardSlot): for every position from the search's
// start on, the last character start up to it whose character the guard
// takes (start - 1 when none), made on first use.
struct GuardTables {
  std::vector<std::vector<int>> bySlot;
};

// lastGuarded (below) for the guards that are not ASCII, and for every
// guard once failed arrivals are remembered.
int lastGuardedByTableOrCharacter(Scope& scope, GuardTables* tables, const Node& node, int from,
                                  int low);

// The last position in low..at whose byte is `one` (or `other`), or one
// below low; eight bytes are looked at a time.
template <bool kTwo>
inline int lastOfBytes(const unsigned char* bytes, int at, int low, unsigned char one, unsigned char other) {
  const std::uint64_t ones = 0x0101010101010101ULL;
  const std::uint64_t highs = 0x8080808080808080ULL;
  const std::uint64_t first = ones * one;
  const std::uint64_t second = ones * other;
  while (at - 7 >= low) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at - 7, 8);
    std::uint64_t x = word ^ first;
    std::uint64_t hits = (x - ones) & ~x;
    if (kTwo) {
      std::uint64_t y = word ^ second;
      hits |= (y - ones) & ~y;
    }
    if (hits & highs) break;  // a hit among them
    at -= 8;
  }
  if (kTwo) {
    while (at >= low && bytes[at] != one && bytes[at] != other) --at;
  } else {
    while (at >= low && bytes[at] != one) --at;
  }
  return at;
}

// The last character start in low..from (both of them character starts)
// whose character the node's guard takes (low - 1 when there is none). The
// end of the text holds no character. `tables`: the search's tables once it
// remembers failed arrivals, else null. Inline: the matcher calls it at
// every repetition with a guard.
inline int lastGuarded(Scope& scope, GuardTables* tables, const Node& node, int from, int low) {
  if (tables != nullptr || !node.guardAscii)
    return lastGuardedByTableOrCharacter(scope, tables, node, from, low);
  const unsigned char* bytes = scope.text.bytes;
  int at = from < scope.text.n ? from : scope.text.n - 1;
  scope.budget.steps += at - low + 1 > 0 ? (at - low + 1) / 8 + 1 : 1;
  if (node.guardBytes[1] >= 0) {
    at = lastOfBytes<true>(bytes, at, low, static_cast<unsigned char>(node.guardBytes[0]),
                           static_cast<unsigned char>(node.guardBytes[1]));
  } else if (node.guardBytes[0] >= 0) {
    at = lastOfBytes<false>(bytes, at, low, static_cast<unsigned char>(node.guardBytes[0]),
                            static_cast<unsigned char>(node.guardBytes[0]));
  } else {
    const Atom& guard = scope.program.atoms[node.guard];
    while (at >= low && !takesByte(guard, bytes[at])) --at;
  }
  return at < low ? low - 1 : at;
}

}  // namespace regex_internal

#endif  // VANTOREL_REGEX_GUARDS_H_
