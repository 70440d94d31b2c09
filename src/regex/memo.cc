// The memory of failed arrivals (memo.h): the choice of its nodes when
// compiling, its start rule, and its marks by position or by group texts.
#include "regex/memo.h"

#include <algorithm>

namespace regex_internal {

void chooseMemoNodes(Program& program) {
  // closeAt[g]: the ")" node of group g; lastReader[g]: the last node that
  // reads group g (back-references that cannot be recorded were given a
  // group number beyond them all when compiling).
  std::vector<Node>& nodes = program.nodes;
  const int nodeCount = static_cast<int>(nodes.size());
  int closeAt[kMaxGroups + 1];
  int lastReader[kMaxGroups + 1];
  for (int g = 0; g <= program.groupCount; ++g) {
    closeAt[g] = nodeCount;
    lastReader[g] = -1;
  }
  for (int k = 0; k < nodeCount; ++k) {
    if (nodes[k].kind == Node::kGroupClose) closeAt[nodes[k].group] = k;
    if (nodes[k].kind == Node::kBackReference && nodes[k].group <= program.groupCount)
      lastReader[nodes[k].group] = k;
  }

  // Arrivals worth remembering: the node after a repetition. Its
  // continuation depends on nothing but the node, the position, the start
  // positions of the groups around it that have an alternative after them
  // (a failure inside them goes back there) or whose text a later
  // back-reference reads, and the texts of the groups closed before it that
  // a later back-reference reads. Paths only go forward through the nodes,
  // so no other group can hold a text there.
  program.memoContextBegin.push_back(0);
  program.memoRecordsBegin.push_back(0);
  for (const Node& node : nodes) {
    if (node.kind != Node::kCharacters || (!node.unbounded && node.minCount == 1)) continue;
    const int targetIndex = node.next;
    Node& target = nodes[targetIndex];
    if (target.kind == Node::kEnd || target.memoSlot >= 0) continue;
    target.memoSlot = program.memoCount++;
    // The ")" of a group that is read later holds the text from its start.
    if (target.kind == Node::kGroupClose && lastReader[target.group] >= targetIndex)
      program.memoContext.push_back(target.group);
    for (int g = target.enclosing; g >= 0; g = nodes[g].enclosing) {
      const Node& open = nodes[g];
      if (open.alternative >= 0 || lastReader[open.group] >= targetIndex)
        program.memoContext.push_back(open.group);
    }
    program.memoContextBegin.push_back(static_cast<int>(program.memoContext.size()));
    for (int g = 1; g <= program.groupCount; ++g)
      if (closeAt[g] < targetIndex && lastReader[g] >= targetIndex) program.memoRecords.push_back(g);
    program.memoRecordsBegin.push_back(static_cast<int>(program.memoRecords.size()));
  }
}

long long memoStartDelay(const Program& program, int searchedBytes, long long visits,
                         long long memoAfter) {
  if (program.memoCount == 0 ||
      static_cast<long long>(program.memoCount) * (searchedBytes + 2 + kSlotCells) > kMemoCells ||
      (program.hasBackReferences && searchedBytes > kMaxClassedBytes))
    return -1;
  return visits < memoAfter ? memoAfter - visits : 0;
}

namespace {

// The finaliser of splitmix64: every bit of x reaches every bit of the hash.
std::uint64_t mix64(std::uint64_t x) {
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

constexpr std::uint64_t kNoRecord = std::uint64_t{1} << 63;  // no class is this

size_t tableIndex(std::uint64_t key, size_t mask) { return static_cast<size_t>(mix64(key)) & mask; }

std::uint64_t* findMarks(const KeyedMarks& memory) {
  if (memory.records.size() != 1) {
    auto found = memory.byRecords.find(memory.records);
    return found == memory.byRecords.end() ? nullptr : found->second;
  }
  if (memory.tableKeys.empty()) return nullptr;
  const size_t mask = memory.tableKeys.size() - 1;
  for (size_t at = tableIndex(memory.records[0], mask);; at = (at + 1) & mask) {
    if (memory.tableKeys[at] == memory.records[0]) return memory.tableMarks[at];
    if (memory.tableKeys[at] == kNoRecord) return nullptr;
  }
}

void addMarks(KeyedMarks& memory, std::uint64_t* marks) {
  if (memory.records.size() != 1) {
    memory.byRecords.emplace(memory.records, marks);
    return;
  }
  if (2 * (memory.buffers.size() + 1) > memory.tableKeys.size()) {  // at most half full
    std::vector<std::uint64_t> keys(std::max<size_t>(16, 2 * memory.tableKeys.size()), kNoRecord);
    std::vector<std::uint64_t*> values(keys.size(), nullptr);
    for (size_t k = 0; k < memory.tableKeys.size(); ++k) {
      if (memory.tableKeys[k] == kNoRecord) continue;
      size_t at = tableIndex(memory.tableKeys[k], keys.size() - 1);
      while (keys[at] != kNoRecord) at = (at + 1) & (keys.size() - 1);
      keys[at] = memory.tableKeys[k];
      values[at] = memory.tableMarks[k];
    }
    memory.tableKeys.swap(keys);
    memory.tableMarks.swap(values);
  }
  const size_t mask = memory.tableKeys.size() - 1;
  size_t at = tableIndex(memory.records[0], mask);
  while (memory.tableKeys[at] != kNoRecord) at = (at + 1) & mask;
  memory.tableKeys[at] = memory.records[0];
  memory.tableMarks[at] = marks;
}

// The words of one text's marks: the bits (one word per 64 positions), then
// their summary.
int bitWords(const Scope& scope) { return (scope.text.n - scope.start) / 64 + 1; }
long long marksWords(const Scope& scope) { return bitWords(scope) + bitWords(scope) / 64 + 1; }

// The marks of a keyed node for the group texts now in force.
std::uint64_t* recordMarks(Memo& memo, int slot) {
  MemoSlot& slotMemory = memo.slots[slot];
  if (!slotMemory.keyed) slotMemory.keyed.reset(new KeyedMarks);
  KeyedMarks& memory = *slotMemory.keyed;
  const Captures& captures = memo.captures;
  if (memory.recordsVersion == captures.recordsVersion && memory.startsVersion == captures.startsVersion)
    return memory.marks;
  memory.startsVersion = captures.startsVersion;
  memoFor(memo, slot);
  if (slotMemory.key.empty()) takeContext(memo, slot);
  bool changed = memory.keyedGeneration != slotMemory.generation;
  if (changed) {  // the marks were made with other starts
    const long long words = static_cast<long long>(memory.buffers.size()) * marksWords(memo.scope);
    memo.recordWords -= words;
    memo.scope.budget.steps += words;
    memory.buffers.clear();
    memory.tableKeys.clear();
    memory.tableMarks.clear();
    memory.byRecords.clear();
    memory.keyedGeneration = slotMemory.generation;
  }
  memory.recordsVersion = captures.recordsVersion;
  const Program& program = memo.scope.program;
  const int begin = program.memoRecordsBegin[slot];
  const int end = program.memoRecordsBegin[slot + 1];
  if (memory.records.size() != static_cast<size_t>(end - begin))
    memory.records.assign(static_cast<size_t>(end - begin), 0);
  for (int k = begin; k < end; ++k) {
    const int g = program.memoRecords[k];
    const std::uint64_t text =
        captures.captureStart[g] < 0
            ? ~std::uint64_t{0}
            : stretchClass(memo.stretches, memo.scope, captures.captureStart[g], captures.captureEnd[g]);
    if (memory.records[k - begin] != text) {
      memory.records[k - begin] = text;
      changed = true;
    }
  }
  if (changed || memory.marks == nullptr) memory.marks = findMarks(memory);
  return memory.marks;
}

std::uint64_t upTo(int bit) { return bit == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << bit) - 1; }
int highestBit(std::uint64_t x) { return 63 - __builtin_clzll(x); }

// memoLastOpen over marks kept as bits: the summary passes over 64 words at
// a time.
int lastOpenByBits(Memo& memo, const std::uint64_t* bits, int pos) {
  Scope& scope = memo.scope;
  if (bits == nullptr || pos < scope.start) return pos;  // a guard found no character
  const std::uint64_t* inside = memo.stretches.inside.data();  // made with the first marks
  const std::uint64_t* summary = bits + bitWords(scope);
  const int x = pos - scope.start;
  int word = x >> 6;
  std::uint64_t open = ~(bits[word] | inside[word]) & upTo(x & 63);
  if (open == 0) {
    // The last word before `word` with an open position.
    int at = word - 1;
    for (;;) {
      ++scope.budget.steps;
      if (at < 0) return scope.start - 1;
      const std::uint64_t words = ~summary[at >> 6] & upTo(at & 63);
      if (words != 0) {
        word = (at & ~63) + highestBit(words);
        break;
      }
      at = (at & ~63) - 1;
    }
    open = ~(bits[word] | inside[word]);
  }
  return scope.start + word * 64 + highestBit(open);
}

}  // namespace

size_t RecordsHash::operator()(const std::vector<std::uint64_t>& key) const {
  std::uint64_t h = 0;
  for (std::uint64_t x : key) h = mix64(h + x + 0x9E3779B97F4A7C15ULL);
  return static_cast<size_t>(h);
}

void takeContext(Memo& memo, int slot) {
  MemoSlot& memory = memo.slots[slot];
  const Program& program = memo.scope.program;
  const int* groups = program.memoContext.data() + program.memoContextBegin[slot];
  int count = program.memoContextBegin[slot + 1] - program.memoContextBegin[slot];
  for (int k = 0; k < count; ++k) memory.key.push_back(memo.captures.groupStart[groups[k]]);
}

bool keyedMemoFailed(Memo& memo, int slot, int pos) {
  const int x = pos - memo.scope.start;
  const std::uint64_t* marks = recordMarks(memo, slot);
  return marks != nullptr && (marks[x >> 6] >> (x & 63)) & 1;
}

void keyedMemoMarkFailed(Memo& memo, int slot, int pos) {
  Scope& scope = memo.scope;
  std::uint64_t* bits = recordMarks(memo, slot);
  if (bits == nullptr) {
    madeStretches(memo.stretches, scope);  // the bits of the character starts come with them
    const long long words = marksWords(scope);
    if (memo.recordWords + words > kMaxRecordWords) return;  // not remembered
    KeyedMarks& memory = *memo.slots[slot].keyed;  // made by recordMarks
    memory.buffers.emplace_back(new std::uint64_t[static_cast<size_t>(words)]());
    bits = memory.buffers.back().get();
    addMarks(memory, bits);
    memory.marks = bits;
    memo.recordWords += words;
    scope.budget.steps += words;
  }
  const int x = pos - scope.start;
  const int word = x >> 6;
  bits[word] |= std::uint64_t{1} << (x & 63);
  if ((bits[word] | memo.stretches.inside[word]) == ~std::uint64_t{0})
    bits[bitWords(scope) + (word >> 6)] |= std::uint64_t{1} << (word & 63);
}

int keyedMemoLastOpen(Memo& memo, int slot, int pos) {
  return lastOpenByBits(memo, recordMarks(memo, slot), pos);
}

}  // namespace regex_internal
