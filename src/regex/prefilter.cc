// The choice of the search's prefilter (prefilter.h): first bytes and
// required bytes worked out from the tree.
#include "regex/prefilter.h"

#include <array>

namespace regex_internal {
namespace {

using ByteSet = std::array<bool, 256>;

// Adds the first bytes of the characters an atom takes.
void addLeadBytes(const Atom& atom, const Program& program, ByteSet& out) {
  forEachSpan(atom, program, [&](char32_t first, char32_t last) {
    // The first byte grows with the character, through every value between.
    for (int b = leadByte(first); b <= leadByte(last); ++b) out[b] = true;
  });
  if (atom.set >= 0 && program.sets[atom.set].illFormed)
    for (int b = 0x80; b < 256; ++b) out[b] = true;
}

// Adds the bytes that can be the first one a sequence consumes; returns
// whether the sequence can be passed without consuming anything.
bool addFirstBytes(const Sequence& sequence, const Program& program, ByteSet& out) {
  for (const Chain& chain : sequence) {
    bool passable = false;
    for (const Element& e : chain) {
      switch (e.kind) {
        case Element::kCharacters:
          addLeadBytes(program.atoms[e.atom], program, out);
          if (e.minCount == 0) passable = true;
          break;
        case Element::kBackReference:
          out.fill(true);
          passable = true;
          break;
        case Element::kGroup:
          if (addFirstBytes(e.inner, program, out)) passable = true;
          break;
        default:
          passable = true;
          break;
      }
    }
    if (!passable) return false;
  }
  return true;
}

// How many characters an atom takes (an ill-formed byte counts as all of
// them at once).
long long atomSize(const Atom& atom, const Program& program) {
  long long size = 0;
  forEachSpan(atom, program, [&](char32_t first, char32_t last) { size += last - first + 1; });
  if (atom.set >= 0 && program.sets[atom.set].illFormed) size += 128;
  return size;
}

// Picks the most selective character element that every match passes: a
// chain of one element at the top level or inside such a group.
void chooseRequiredAtom(const Sequence& sequence, const Program& program, int& best,
                        long long& bestSize) {
  for (const Chain& chain : sequence) {
    if (chain.size() != 1) continue;
    const Element& e = chain.front();
    if (e.kind == Element::kCharacters && e.minCount >= 1) {
      long long size = atomSize(program.atoms[e.atom], program);
      if (best < 0 || size <= bestSize) {
        best = e.atom;
        bestSize = size;
      }
    } else if (e.kind == Element::kGroup) {
      chooseRequiredAtom(e.inner, program, best, bestSize);
    }
  }
}

int onlyMember(const ByteSet& set) {
  int found = -1;
  for (int c = 0; c < 256; ++c) {
    if (!set[c]) continue;
    if (found >= 0) return -1;
    found = c;
  }
  return found;
}

}  // namespace

void choosePrefilter(const Sequence& root, Program& program) {
  program.anchored = !root.empty() && root.front().size() == 1 &&
                     root.front().front().kind == Element::kLineStart;
  ByteSet first{};
  addFirstBytes(root, program, first);
  int firstSize = 0;
  for (bool member : first) firstSize += member ? 1 : 0;
  program.filterFirst = firstSize < 200;
  program.firstBytes = first;
  program.firstByte = onlyMember(first);

  int required = -1;
  long long requiredSize = 0;
  if (!program.anchored && program.firstByte < 0)  // the only searches that use it
    chooseRequiredAtom(root, program, required, requiredSize);
  if (required >= 0 && requiredSize <= 3) {
    ByteSet leads{};
    addLeadBytes(program.atoms[required], program, leads);
    for (int c = 1; c < 256; ++c)
      if (leads[c]) program.requiredBytes.push_back(static_cast<unsigned char>(c));
  }
}

}  // namespace regex_internal
