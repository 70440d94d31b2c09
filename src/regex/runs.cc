// Runs of unbounded repetitions (runs.h): their slots and stop bytes, and
// the measure of a run with its cache.
#include "regex/runs.h"

namespace regex_internal {
namespace {

// The one character below U+0080 other than NUL that a set lacks, when it
// takes every other character and ill-formed byte; else -1.
int onlyMissingAscii(const Program& program, const Atom& atom) {
  if (atom.set < 0) return -1;
  const Set& set = program.sets[atom.set];
  if (!set.illFormed || set.rangeEnd - set.rangeBegin != 1) return -1;
  const Range& high = program.ranges[set.rangeBegin];
  if (high.first != 256 || high.last != kLastCharacter) return -1;
  if (set.low[2] != ~std::uint64_t{0} || set.low[3] != ~std::uint64_t{0}) return -1;
  int missing = -1;
  for (int c = 1; c < 128; ++c) {
    if ((set.low[c >> 6] >> (c & 63)) & 1) continue;
    if (missing >= 0) return -1;
    missing = c;
  }
  return missing;
}

}  // namespace

void chooseRuns(Program& program) {
  for (Node& node : program.nodes) {
    if (node.kind != Node::kCharacters || !node.unbounded) continue;
    node.runSlot = program.runCount++;
    node.stopByte = static_cast<std::int8_t>(onlyMissingAscii(program, program.atoms[node.atom]));
  }
}

}  // namespace regex_internal
