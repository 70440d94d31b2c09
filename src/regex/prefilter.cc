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
bool addFirstBytes(const Parsed& parsed, const Sequence& sequence, const Program& program, ByteSet& out) {
  for (size_t at = 0; at < sequence.size();) {
    const size_t end = chainEnd(sequence, at);
    bool passable = false;
    for (; at < end; ++at) {
      const Element& e = sequence[at];
      switch (e.kind) {
        case Element::kCharacters:
        case Element::kRun:
          addLeadBytes(program.atoms[e.atom], program, out);
          if (e.minCount == 0) passable = true;
          break;
        case Element::kBackReference:
          out.fill(true);
          passable = true;
          break;
        case Element::kGroup:
          if (addFirstBytes(parsed, parsed.groups[e.group], program, out)) passable = true;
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
void chooseRequiredAtom(const Parsed& parsed, const Sequence& sequence, const Program& program, int& best,
                        long long& bestSize) {
  for (size_t at = 0; at < sequence.size(); at = chainEnd(sequence, at)) {
    if (chainEnd(sequence, at) != at + 1) continue;
    const Element& e = sequence[at];
    const auto consider = [&](int atom) {
      long long size = atomSize(program.atoms[atom], program);
      if (best < 0 || size <= bestSize) {
        best = atom;
        bestSize = size;
      }
    };
    if (e.kind == Element::kCharacters && e.minCount >= 1) {
      consider(e.atom);
    } else if (e.kind == Element::kRun) {
      for (int k = e.runBegin; k < e.runBegin + e.runLength; ++k) consider(program.sequenceAtoms[k]);
    } else if (e.kind == Element::kGroup) {
      chooseRequiredAtom(parsed, parsed.groups[e.group], program, best, bestSize);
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

void choosePrefilter(const Parsed& parsed, Program& program) {
  const Sequence& root = parsed.root;
  program.anchored = !root.empty() && chainEnd(root, 0) == 1 && root.front().kind == Element::kLineStart;
  ByteSet first{};
  addFirstBytes(parsed, root, program, first);
  int firstSize = 0;
  for (bool member : first) firstSize += member ? 1 : 0;
  program.filterFirst = firstSize < 200;
  program.firstBytes = first;
  program.firstByte = onlyMember(first);

  // The literals a match begins with: the first node, or the one after a
  // "^", when it is a sequence of ASCII literals outside all groups without
  // an alternative (failing there, the attempt fails).
  const std::vector<Node>& nodes = program.nodes;
  int lead = 0;
  if (nodes[lead].kind == Node::kLineStart && nodes[lead].alternative < 0) lead = nodes[lead].next;
  const Node& prefix = nodes[lead];
  if (prefix.kind == Node::kSequence && prefix.asciiLiterals && prefix.alternative < 0 && prefix.enclosing < 0)
    program.prefixNode = lead;
  const Node& only = nodes[0];
  if (nodes.size() == 2 && program.prefixNode == 0) {
    program.literalLength = only.length;
  } else if (nodes.size() == 2 && only.kind == Node::kCharacters && !only.unbounded && only.minCount == 1 &&
             only.alternative < 0) {
    const Atom& atom = program.atoms[only.atom];
    // The first-byte test takes just its character.
    if (atom.set < 0 && atom.chars[0] < 0x80 && atom.chars[1] < 0x80) program.literalLength = 1;
  }
  int required = -1;
  long long requiredSize = 0;
  if (!program.anchored && program.firstByte < 0)  // the only searches that use it
    chooseRequiredAtom(parsed, root, program, required, requiredSize);
  if (required >= 0 && requiredSize <= 3) {
    ByteSet leads{};
    addLeadBytes(program.atoms[required], program, leads);
    for (int c = 1; c < 256; ++c)
      if (leads[c]) program.requiredBytes.push_back(static_cast<unsigned char>(c));
  }
}

}  // namespace regex_internal
