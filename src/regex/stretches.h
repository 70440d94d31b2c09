// The classes of the stretches of a searched text, for heavy searches with
// back-references: two stretches of whole characters get the same class
// exactly when they hold the same characters under the back-references'
// case rule. An ill-formed byte, which matches nothing, is a class of its
// own. ranks[k][i] is the class of the 2^k characters from character i,
// made by doubling (4 bytes per character and level); a stretch of length L
// is known by the classes of its first and its last 2^k characters, 2^k <=
// L < 2^(k+1). A back-reference then costs one comparison however long its
// text, and the memory of failed arrivals (memo.h) keys its marks by the
// classes of group texts.
#ifndef VANTOREL_REGEX_STRETCHES_H_
#define VANTOREL_REGEX_STRETCHES_H_

#include <cstdint>
#include <vector>

#include "regex/search.h"

namespace regex_internal {

// Texts longer than this (in bytes from the search's start) are searched
// without remembering failed arrivals when the pattern has back-references.
constexpr int kMaxClassedBytes = 1 << 16;

// The classes over the text from the search's start on, made on first use.
struct Stretches {
  bool made = false;
  int count = 0;                     // characters
  std::vector<int> character;        // byte offset (a character start, or the end) -> character
  std::vector<int> offset;           // character -> byte offset; count + 1 entries
  std::vector<int> illFormedBefore;  // character -> ill-formed characters before it
  std::vector<std::vector<int>> ranks;
  // Bit per byte offset: set where no character starts.
  std::vector<std::uint64_t> inside;
};

// The stretches with their first level and the bits of `inside`, made now
// when they were not yet.
Stretches& madeStretches(Stretches& stretches, Scope& scope);

// Whether the `length` characters from character a and from character b
// are the same.
bool sameStretch(Stretches& stretches, Scope& scope, int a, int b, int length);

// The class of the text between the character starts `from` and `to`, as a
// number: length and the classes of its two ends (0 for the empty text).
std::uint64_t stretchClass(Stretches& stretches, Scope& scope, int from, int to);

}  // namespace regex_internal

#endif  // VANTOREL_REGEX_STRETCHES_H_
