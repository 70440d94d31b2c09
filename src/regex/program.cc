// The readable dump of a compiled program (program.h).
#include "regex/program.h"

#include <cstdio>

namespace regex_internal {
namespace {

// Turns a compiled program into text for people to read, and separately adds up the memory it
// holds. dumpProgram writes one header line of search settings, then one line per node through
// nodeText. That goes down by way of atomText and setText to the helpers that spell out classes,
// spans and characters. The helpers only read the program and index its tables directly, so node,
// atom, set and range indices must already agree with each other. programBytes shares nothing with
// the dump but the program it reads.
std::string hex(unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%X", value);
  return buffer;
}

// A character: printable ASCII as itself (with "\" before the characters
// that delimit a dump's classes and texts), others as \u{HEX}.
std::string character(char32_t c) {
  if (c >= 0x21 && c <= 0x7E) {
    const char ch = static_cast<char>(c);
    if (ch == '\\' || ch == ']' || ch == '[' || ch == '-' || ch == '^' || ch == '"')
      return std::string("\\") + ch;
    return std::string(1, ch);
  }
  return "\\u{" + hex(static_cast<unsigned>(c)) + "}";
}

std::string span(char32_t first, char32_t last) {
  if (first == last) return character(first);
  // Two neighbours are written side by side, as "ab", since a dash would save nothing; "a-c" needs
  // at least three.
  if (last == first + 1) return character(first) + character(last);
  return character(first) + "-" + character(last);
}

// Four words of 64 bits cover U+0000 to U+00FF, so c must be below 256. For "a" (97) this reads
// word 1, bit 33.
bool lowHas(const std::array<std::uint64_t, 4>& low, char32_t c) { return (low[c >> 6] >> (c & 63)) & 1; }

// The members of a class, as spans: the characters below U+0100 that `low`
// has (or lacks, when `lacking`), then the ranges given.
std::string members(const std::array<std::uint64_t, 4>& low, bool lacking,
                    const std::vector<Range>& high) {
  std::string out;
  // U+0000 is passed over when listing what is lacking, so the dump of a negated class does not
  // tell whether the class has it.
  for (char32_t c = lacking ? 1 : 0; c < 256;) {
    if (lowHas(low, c) == lacking) {
      ++c;
      continue;
    }
    char32_t last = c;
    while (last + 1 < 256 && lowHas(low, last + 1) != lacking) ++last;
    out += span(c, last);
    c = last + 1;
  }
  // These are not merged with the spans above: a stretch that crosses U+0100 shows as two.
  for (const Range& r : high) out += span(r.first, r.last);
  return out;
}

std::string setText(const Program& program, const Set& set) {
  std::vector<Range> high(program.ranges.begin() + set.rangeBegin, program.ranges.begin() + set.rangeEnd);
  if (!set.illFormed) return "[" + members(set.low, false, high) + "]";
  // A negated class: what it lacks reads better.
  std::vector<Range> gaps;
  // The gaps are found in one pass, which relies on the ranges being in ascending order, apart
  // from each other and not below U+0100. With ranges 100-3FF and 500 to the last character, the
  // only gap is 400-4FF: the second range moves `next` past kLastCharacter, so no tail is added.
  char32_t next = 256;
  for (const Range& r : high) {
    if (r.first > next) gaps.push_back({next, r.first - 1});
    next = r.last + 1;
  }
  if (next <= kLastCharacter) gaps.push_back({next, kLastCharacter});
  return "[^" + members(set.low, true, gaps) + "]";
}

std::string atomText(const Program& program, int index) {
  const Atom& atom = program.atoms[index];
  if (atom.set >= 0) return setText(program, program.sets[atom.set]);
  // An atom without a set whose first character is kNoCharacter is shown as an empty class.
  if (atom.chars[0] == kNoCharacter) return "[]";
  if (atom.chars[1] == atom.chars[0]) return character(atom.chars[0]);
  // Two different characters are the two cases of one letter, shown like a class, as "[aA]".
  return "[" + character(atom.chars[0]) + character(atom.chars[1]) + "]";
}

// A byte of the text: below 80 as its character, others as \xHH.
std::string byteText(int byte) {
  return byte < 0x80 ? character(static_cast<char32_t>(byte)) : "\\x" + hex(static_cast<unsigned>(byte));
}

std::string nodeText(const Program& program, int index) {
  const Node& node = program.nodes[index];
  std::string out = std::to_string(index) + " ";
  switch (node.kind) {
    case Node::kCharacters:
      out += "characters " + atomText(program, node.atom);
      out += node.unbounded ? (node.minCount == 0 ? "*" : "+") : (node.minCount == 0 ? "?" : "");
      break;
    case Node::kSequence:
      out += "sequence \"";
      for (int k = node.sequence; k < node.sequence + node.length; ++k)
        out += atomText(program, program.sequenceAtoms[k]);
      out += "\"";
      // The stronger property is named alone; " ascii" appears only when the sequence is not all
      // literals.
      if (node.asciiLiterals) out += " ascii-literals";
      else if (node.asciiOnly) out += " ascii";
      break;
    case Node::kLineStart: out += "line-start"; break;
    case Node::kLineEnd: out += "line-end"; break;
    case Node::kWordBoundary: out += "word-boundary"; break;
    case Node::kGroupOpen: out += "open " + std::to_string(node.group); break;
    case Node::kGroupClose: out += "close " + std::to_string(node.group); break;
    case Node::kBackReference:
      // A group number above kMaxGroups marks a reference that can't match, so the number itself
      // is not printed.
      out += node.group > kMaxGroups ? "back-reference never" : "back-reference " + std::to_string(node.group);
      break;
    // The end node has nothing to follow, so it returns before the links are added.
    case Node::kEnd: return out + "end";
  }
  out += " next " + std::to_string(node.next);
  // From here on a negative value means the node has no such link, slot, byte or guard, and the
  // word is left out.
  if (node.alternative >= 0) out += " or " + std::to_string(node.alternative);
  if (node.enclosing >= 0) out += " in " + std::to_string(node.enclosing);
  if (node.memoSlot >= 0) out += " memo " + std::to_string(node.memoSlot);
  if (node.runSlot >= 0) out += " run " + std::to_string(node.runSlot);
  if (node.stopByte >= 0) out += " stop " + byteText(node.stopByte);
  if (node.guard >= 0) {
    out += " guard " + atomText(program, node.guard);
    // The guard's bytes are filled from the front, so the second is looked at only when the first
    // is set. " ascii" is printed only for a guard without bytes.
    if (node.guardBytes[0] >= 0) {
      out += " bytes " + byteText(node.guardBytes[0]);
      if (node.guardBytes[1] >= 0) out += byteText(node.guardBytes[1]);
    } else if (node.guardAscii) {
      out += " ascii";
    }
  }
  return out;
}

}  // namespace

std::string dumpProgram(const Program& program) {
  if (!program.valid) return "invalid\n";
  std::string out = "groups " + std::to_string(program.groupCount) + ", depth " +
                    std::to_string(program.maxDepth);
  if (program.shortest) out += ", shortest";
  if (program.hasBackReferences) out += program.foldCase ? ", back-references folded" : ", back-references";
  if (program.anchored) out += ", anchored";
  // A single first byte also leaves filterFirst set, as one is below its limit of 200, so the
  // order of these tests keeps the byte from being listed twice.
  if (program.firstByte >= 0) {
    out += ", first " + byteText(program.firstByte);
  } else if (program.filterFirst) {
    out += ", first bytes [";
    for (int b = 0; b < 256;) {
      if (!program.firstBytes[b]) {
        ++b;
        continue;
      }
      int last = b;
      while (last + 1 < 256 && program.firstBytes[last + 1]) ++last;
      // Bytes in a row are joined, so 80 to BF gives \x80-\xBF; unlike in span, two neighbours get
      // a dash too.
      out += byteText(b) + (last > b ? "-" + byteText(last) : "");
      b = last + 1;
    }
    out += "]";
  }
  if (program.prefixNode >= 0) out += ", prefix node " + std::to_string(program.prefixNode);
  if (program.literalLength > 0) out += ", literal " + std::to_string(program.literalLength);
  if (!program.requiredBytes.empty()) {
    out += ", required";
    for (unsigned char b : program.requiredBytes) out += " " + byteText(b);
  }
  out += "\n";
  for (int k = 0; k < static_cast<int>(program.nodes.size()); ++k) {
    out += nodeText(program, k);
    const Node& node = program.nodes[k];
    if (node.memoSlot >= 0) {
      // The groups its marks depend on: by start, and by text.
      const int slot = node.memoSlot;
      // Slot s owns the entries from memoContextBegin[s] up to memoContextBegin[s + 1], so the
      // offset table needs one entry more than there are slots. memoRecordsBegin works the same
      // way.
      for (int g = program.memoContextBegin[slot]; g < program.memoContextBegin[slot + 1]; ++g)
        out += " start-of " + std::to_string(program.memoContext[g]);
      for (int g = program.memoRecordsBegin[slot]; g < program.memoRecordsBegin[slot + 1]; ++g)
        out += " text-of " + std::to_string(program.memoRecords[g]);
    }
    out += "\n";
  }
  return out;
}

template <typename T>
size_t reserved(const std::vector<T>& table) {
  // Capacity rather than size, because spare room left by growth is held as well.
  return table.capacity() * sizeof(T);
}

size_t programBytes(const Program& program) {
  // sizeof covers the members stored inline, the vectors' own headers among them; their heap
  // blocks are added one by one. A vector added to Program must be added here too, or the total
  // comes out too low.
  return sizeof(Program) + reserved(program.nodes) + reserved(program.atoms) +
         reserved(program.sequenceAtoms) + reserved(program.sequenceMask) + reserved(program.sequenceValue) +
         reserved(program.sets) + reserved(program.ranges) + reserved(program.memoContext) +
         reserved(program.memoContextBegin) + reserved(program.memoRecords) +
         reserved(program.memoRecordsBegin) + reserved(program.accentPairs) +
         reserved(program.requiredBytes);
}

}  // namespace regex_internal
