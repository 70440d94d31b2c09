// The classes of a text's stretches (stretches.h): level 0 by folded
// character, each further level by doubling, ranked by sorting.
#include "regex/stretches.h"

#include <algorithm>

namespace regex_internal {
namespace {

// x > 0.
int floorLog2(int x) { return 31 - __builtin_clz(static_cast<unsigned>(x)); }

// Dense classes for keys: equal keys get the same number.
std::vector<int> rankKeys(const std::vector<std::uint64_t>& keys, Budget& budget) {
  // The indices are sorted by key and then numbered in that order, the number going up only where
  // the key changes. Keys {7, 3, 7} get the classes {1, 0, 1}, so a class is always below the
  // number of keys.
  std::vector<int> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
  std::vector<int> ranks(keys.size());
  int rank = -1;
  for (size_t k = 0; k < order.size(); ++k) {
    if (k == 0 || keys[order[k]] != keys[order[k - 1]]) ++rank;
    ranks[order[k]] = rank;
  }
  budget.steps += static_cast<long long>(keys.size()) * (floorLog2(static_cast<int>(keys.size()) + 1) + 1);
  return ranks;
}

void makeStretches(Stretches& st, Scope& scope) {
  st.made = true;
  const Text& text = scope.text;
  const int length = text.n - scope.start;
  // The extra entry is for the end of the text. Offsets inside a character keep 0 here, and only
  // `inside` tells them from the first character.
  st.character.assign(static_cast<size_t>(length) + 1, 0);
  st.inside.assign(static_cast<size_t>(length) / 64 + 1, 0);
  // Level 0: equal folded characters share a class; every ill-formed
  // byte has one of its own.
  std::vector<std::uint64_t> keys;
  st.illFormedBefore.push_back(0);
  for (int p = scope.start; p < text.n;) {
    int width;
    const char32_t c = text.at(p, width);
    st.character[p - scope.start] = st.count;
    for (int k = 1; k < width; ++k) {
      const int x = p + k - scope.start;
      st.inside[x >> 6] |= std::uint64_t{1} << (x & 63);
    }
    st.offset.push_back(p - scope.start);
    const bool illFormed = c >= kIllFormed;
    // 2^40 lies above every char32_t value and the character's number makes the key unique, so an
    // ill-formed byte shares its class with nothing.
    keys.push_back(illFormed ? (std::uint64_t{1} << 40) + static_cast<std::uint64_t>(st.count)
                             : static_cast<std::uint64_t>(foldedForBackReference(scope.program, c)));
    st.illFormedBefore.push_back(st.illFormedBefore.back() + (illFormed ? 1 : 0));
    ++st.count;
    p += width;
  }
  st.character[length] = st.count;
  st.offset.push_back(length);
  st.ranks.push_back(rankKeys(keys, scope.budget));
  scope.budget.steps += length;
}

// The classes of the stretches of 2^k characters.
const std::vector<int>& rankLevel(Stretches& stretches, Scope& scope, int k) {
  Stretches& st = madeStretches(stretches, scope);
  while (static_cast<int>(st.ranks.size()) <= k) {
    const int half = 1 << (st.ranks.size() - 1);
    // `below` refers into st.ranks, so the keys must be complete before the push_back, which may
    // move its elements.
    const std::vector<int>& below = st.ranks.back();
    // With 5 characters and half 2, stretches of 4 start at characters 0 and 1: 5 - 4 + 1 = 2. A
    // text shorter than the stretch gives an empty level.
    const int count = st.count - 2 * half + 1;
    std::vector<std::uint64_t> keys(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
      keys[i] = (static_cast<std::uint64_t>(below[i]) << 32) | static_cast<std::uint64_t>(below[i + half]);
    st.ranks.push_back(rankKeys(keys, scope.budget));
  }
  return st.ranks[k];
}

}  // namespace

Stretches& madeStretches(Stretches& stretches, Scope& scope) {
  if (!stretches.made) makeStretches(stretches, scope);
  return stretches;
}

bool sameStretch(Stretches& stretches, Scope& scope, int a, int b, int length) {
  const int k = floorLog2(length);
  const std::vector<int>& ranks = rankLevel(stretches, scope, k);
  // Two stretches of 2^k characters, overlapping where needed, cover the whole length. Length 6
  // gives k = 2 and tail 2: characters 0 to 3 and 2 to 5. The length must be above 0.
  const int tail = length - (1 << k);
  return ranks[a] == ranks[b] && ranks[a + tail] == ranks[b + tail];
}

std::uint64_t stretchClass(Stretches& stretches, Scope& scope, int from, int to) {
  Stretches& st = madeStretches(stretches, scope);
  const int a = st.character[from - scope.start];
  const int length = st.character[to - scope.start] - a;
  if (length == 0) return 0;
  const int k = floorLog2(length);
  const std::vector<int>& ranks = rankLevel(stretches, scope, k);
  // Each class is below the character count, so 21 bits hold it for texts within kMaxClassedBytes.
  // The length is at least 1 here, which keeps the result apart from the 0 of the empty text.
  return (static_cast<std::uint64_t>(length) << 42) | (static_cast<std::uint64_t>(ranks[a]) << 21) |
         static_cast<std::uint64_t>(ranks[a + length - (1 << k)]);
}

}  // namespace regex_internal
