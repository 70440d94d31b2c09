// Compiling the tree into nodes (compile.h).
#include "regex/compile.h"

#include <utility>
#include <vector>

#include "regex/characters.h"
#include "regex/guards.h"
#include "regex/memo.h"
#include "regex/parse.h"
#include "regex/prefilter.h"
#include "regex/runs.h"

namespace regex_internal {
namespace {

bool isSingleCharacter(const Chain& chain) {
  return chain.size() == 1 && chain.front().kind == Element::kCharacters &&
         chain.front().minCount == 1 && !chain.front().unbounded;
}

// For a literal of one character below U+0080, or of a letter and its other
// case that differ in the bit 20 only: the mask and value that test a byte
// (left as they are for any other atom).
bool asciiLiteralBits(const Atom& atom, unsigned char& mask, unsigned char& value) {
  const char32_t a = atom.chars[0];
  const char32_t b = atom.chars[1];
  if (atom.set >= 0 || a >= 0x80 || b >= 0x80) return false;
  if (a == b) {
    mask = 0;
    value = static_cast<unsigned char>(a);
    return true;
  }
  if ((a ^ b) != 0x20) return false;
  mask = 0x20;
  value = static_cast<unsigned char>(a | 0x20);
  return true;
}

// Fills in the atom's bits of the characters below U+0080 and whether it
// takes any other.
void describeAscii(Atom& atom, const Program& program) {
  if (atom.set >= 0) {
    const Set& set = program.sets[atom.set];
    atom.bytes[0] = set.low[0];
    atom.bytes[1] = set.low[1];
    atom.bytes[2] = atom.bytes[3] = 0;
    atom.asciiOnly = set.low[2] == 0 && set.low[3] == 0 && set.rangeBegin == set.rangeEnd && !set.illFormed;
    return;
  }
  atom.bytes[0] = atom.bytes[1] = atom.bytes[2] = atom.bytes[3] = 0;
  atom.asciiOnly = true;
  for (char32_t c : atom.chars) {
    if (c < 0x80) {
      atom.bytes[c >> 6] |= std::uint64_t{1} << (c & 63);
    } else if (c != kNoCharacter) {
      atom.asciiOnly = false;
    }
  }
}

// Every character element made one atom, in the order of the pattern, which
// is also the order of the nodes: the elements of a sequence node have
// consecutive atoms.
void emitSequence(const Sequence& sequence, int enclosing, Program& program) {
  std::vector<Node>& nodes = program.nodes;
  for (size_t at = 0; at < sequence.size(); ++at) {
    // Two or more single characters in a row become one node: none of them
    // but the first can be reached from anywhere else, and a failure of any
    // of them goes the same way.
    size_t run = at;
    while (run < sequence.size() && isSingleCharacter(sequence[run])) ++run;
    if (run - at >= 2) {
      Node node;
      node.kind = Node::kSequence;
      node.enclosing = enclosing;
      node.atom = sequence[at].front().atom;
      node.length = static_cast<int>(run - at);
      node.asciiOnly = true;
      node.asciiLiterals = true;
      for (int k = node.atom; k < node.atom + node.length; ++k) {
        if (!program.atoms[k].asciiOnly) node.asciiOnly = false;
        if (program.literalTest[k] == 0xFF) node.asciiLiterals = false;
      }
      node.next = static_cast<int>(nodes.size()) + 1;
      nodes.push_back(node);
      at = run - 1;
      continue;
    }
    const Chain& chain = sequence[at];
    std::vector<int> entries;
    std::vector<int> exits;
    for (const Element& e : chain) {
      int entry = static_cast<int>(nodes.size());
      Node node;
      node.enclosing = enclosing;
      if (e.kind == Element::kGroup) {
        node.kind = Node::kGroupOpen;
        node.group = e.group;
        node.next = entry + 1;
        nodes.push_back(node);
        emitSequence(e.inner, entry, program);
        Node close;
        close.kind = Node::kGroupClose;
        close.group = e.group;
        close.enclosing = enclosing;
        exits.push_back(static_cast<int>(nodes.size()));
        nodes.push_back(close);
      } else {
        switch (e.kind) {
          case Element::kCharacters:
            node.kind = Node::kCharacters;
            node.atom = e.atom;
            break;
          case Element::kLineStart: node.kind = Node::kLineStart; break;
          case Element::kLineEnd: node.kind = Node::kLineEnd; break;
          case Element::kWordBoundary: node.kind = Node::kWordBoundary; break;
          case Element::kBackReference: node.kind = Node::kBackReference; break;
          case Element::kGroup: break;
        }
        node.minCount = static_cast<std::uint8_t>(e.minCount);
        node.unbounded = e.unbounded;
        node.group = e.group;
        exits.push_back(entry);
        nodes.push_back(node);
      }
      entries.push_back(entry);
    }
    int after = static_cast<int>(nodes.size());
    for (size_t k = 0; k < entries.size(); ++k) {
      nodes[exits[k]].next = after;
      if (k + 1 < entries.size()) nodes[entries[k]].alternative = entries[k + 1];
    }
  }
}

// A back-reference to a group that no path has closed when it is reached (a
// group the pattern does not have, a later group, a group around it) never
// matches; it gets a group number beyond them all. Only the others make the
// pattern one with back-references.
void resolveBackReferences(Program& program, bool caseSensitive, const CodePage& codePage) {
  const int nodeCount = static_cast<int>(program.nodes.size());
  int closeAt[kMaxGroups + 1];
  for (int g = 0; g <= program.groupCount; ++g) closeAt[g] = nodeCount;
  for (int k = 0; k < nodeCount; ++k) {
    Node& node = program.nodes[k];
    if (node.kind == Node::kGroupClose) closeAt[node.group] = k;
    if (node.kind != Node::kBackReference) continue;
    if (node.group > program.groupCount || closeAt[node.group] > k) {
      node.group = kMaxGroups + 1;
    } else {
      program.hasBackReferences = true;
    }
  }
  if (program.hasBackReferences && !caseSensitive) {
    program.foldCase = true;
    program.accentPairs = codePage.accentPairs;
    for (const auto& [lower, upper] : codePage.accentPairs)
      if (utf8Length(lower) != utf8Length(upper)) program.foldChangesLength = true;
  }
}

}  // namespace

Program compileProgram(std::string_view pattern, const CodePage& codePage) {
  Program program;
  Parsed parsed = parsePattern(pattern, codePage);
  if (!parsed.valid) return program;

  program.shortest = parsed.shortest;
  program.groupCount = parsed.groups;
  program.sets = std::move(parsed.sets);
  program.ranges = std::move(parsed.ranges);
  program.atoms = std::move(parsed.atoms);
  const size_t atomCount = program.atoms.size();
  program.literalTest.assign(2 * atomCount, 0);
  for (size_t k = 0; k < atomCount; ++k) {
    describeAscii(program.atoms[k], program);
    unsigned char& mask = program.literalTest[k];
    mask = 0xFF;  // with value 0: no byte
    asciiLiteralBits(program.atoms[k], mask, program.literalTest[atomCount + k]);
  }
  emitSequence(parsed.root, -1, program);
  Node end;
  end.kind = Node::kEnd;
  program.nodes.push_back(end);
  resolveBackReferences(program, parsed.caseSensitive, codePage);

  chooseRuns(program);
  chooseMemoNodes(program);
  // A point per repetition and a marker per memoised node at most.
  int repetitions = 0;
  for (const Node& node : program.nodes)
    if (node.kind == Node::kCharacters && (node.unbounded || node.minCount != 1)) ++repetitions;
  program.maxDepth = repetitions + program.memoCount;
  chooseGuards(program);
  choosePrefilter(parsed.root, program);
  program.valid = true;
  return program;
}

}  // namespace regex_internal
