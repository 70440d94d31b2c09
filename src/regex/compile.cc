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

// What emitting the nodes reads and builds: the tree, the program, and the
// entries and exits of the chains being emitted (a stack: a group's chains
// are emitted inside the chain that holds it).
struct Emitter {
  const Parsed& parsed;
  Program& program;
  std::vector<int> entries;
  std::vector<int> exits;
};

// The nodes of a sequence, in the order of the pattern.
void emitSequence(Emitter& emitter, const Sequence& sequence, int enclosing) {
  Program& program = emitter.program;
  std::vector<Node>& nodes = program.nodes;
  for (size_t at = 0; at < sequence.size();) {
    const size_t end = chainEnd(sequence, at);
    const Element& first = sequence[at];
    if (first.kind == Element::kRun) {
      // Two or more single characters in a row become one node: none of them
      // but the first can be reached from anywhere else, and a failure of any
      // of them goes the same way. One alone is a character node.
      Node node;
      node.enclosing = enclosing;
      node.atom = first.atom;
      node.next = static_cast<int>(nodes.size()) + 1;
      if (first.runLength >= 2) {
        node.kind = Node::kSequence;
        node.sequence = first.runBegin;
        node.length = first.runLength;
        node.asciiOnly = true;
        node.asciiLiterals = true;
        for (int k = node.sequence; k < node.sequence + node.length; ++k) {
          if (!program.atoms[program.sequenceAtoms[k]].asciiOnly) node.asciiOnly = false;
          if (program.sequenceMask[k] == 0xFF) node.asciiLiterals = false;
        }
      } else {
        node.kind = Node::kCharacters;
      }
      nodes.push_back(node);
      at = end;
      continue;
    }
    const size_t mark = emitter.entries.size();
    for (size_t k = at; k < end; ++k) {
      const Element& e = sequence[k];
      int entry = static_cast<int>(nodes.size());
      Node node;
      node.enclosing = enclosing;
      if (e.kind == Element::kGroup) {
        node.kind = Node::kGroupOpen;
        node.group = static_cast<std::uint8_t>(e.group);
        node.next = entry + 1;
        nodes.push_back(node);
        emitSequence(emitter, emitter.parsed.groups[e.group], entry);
        Node close;
        close.kind = Node::kGroupClose;
        close.group = static_cast<std::uint8_t>(e.group);
        close.enclosing = enclosing;
        emitter.exits.push_back(static_cast<int>(nodes.size()));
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
          case Element::kGroup:
          case Element::kRun:  // chains of one element only, above
            break;
        }
        node.minCount = e.minCount;
        node.unbounded = e.unbounded;
        node.group = static_cast<std::uint8_t>(e.group);
        emitter.exits.push_back(entry);
        nodes.push_back(node);
      }
      emitter.entries.push_back(entry);
    }
    const int after = static_cast<int>(nodes.size());
    for (size_t k = mark; k < emitter.entries.size(); ++k) {
      nodes[emitter.exits[k]].next = after;
      if (k + 1 < emitter.entries.size()) nodes[emitter.entries[k]].alternative = emitter.entries[k + 1];
    }
    emitter.entries.resize(mark);
    emitter.exits.resize(mark);
    at = end;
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
      node.group = kMaxGroups + 1;  // fits: kMaxGroups < 255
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
  program.groupCount = parsed.groupCount;
  program.sets = std::move(parsed.sets);
  program.ranges = std::move(parsed.ranges);
  program.atoms = std::move(parsed.atoms);
  const size_t atomCount = program.atoms.size();
  std::vector<unsigned char> masks(atomCount, 0xFF);  // with value 0: no byte
  std::vector<unsigned char> values(atomCount, 0);
  for (size_t k = 0; k < atomCount; ++k) {
    describeAscii(program.atoms[k], program);
    asciiLiteralBits(program.atoms[k], masks[k], values[k]);
  }
  program.sequenceAtoms = std::move(parsed.runAtoms);
  program.sequenceAtoms.shrink_to_fit();
  program.sequenceMask.resize(program.sequenceAtoms.size());
  program.sequenceValue.resize(program.sequenceAtoms.size());
  for (size_t k = 0; k < program.sequenceAtoms.size(); ++k) {
    program.sequenceMask[k] = masks[program.sequenceAtoms[k]];
    program.sequenceValue[k] = values[program.sequenceAtoms[k]];
  }
  Emitter emitter{parsed, program, {}, {}};
  emitSequence(emitter, parsed.root, -1);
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
  choosePrefilter(parsed, program);
  program.valid = true;
  return program;
}

}  // namespace regex_internal
