// The backtracking matcher (match.h): one attempt, node by node.
#include "regex/match.h"

namespace regex_internal {
namespace {

// Called when the step count passes the checkpoint. Returns false when the
// search has to stop. Starts the memory of failed arrivals when its rule
// says so (characters scanned alone do not count towards it).
bool passCheckpoint(Search& search) {
  Scope& scope = search.scope;
  if (budgetSpent(scope.budget)) return false;
  if (search.remembering) return true;
  const long long wait = memoStartDelay(scope.program, scope.text.n - scope.start,
                                        scope.budget.visits, search.memoAfter);
  if (wait > 0) {
    wakeAfter(scope.budget, wait);
  } else if (wait == 0) {
    search.remembering.reset(new Remembering(scope, search.captures));
  }
  return true;
}

bool wordBoundary(const Scope& scope, int pos) {
  const Text& text = scope.text;
  bool after = pos < text.n && isWordByte(text.bytes[pos]);
  if (pos == scope.start) return after;
  bool before = isWordByte(text.bytes[pos - 1]);
  return before != after;
}

// The guards' tables once failed arrivals are remembered, else null.
GuardTables* guardTables(Search& search) {
  return search.remembering ? &search.remembering->guards : nullptr;
}

// Where an attempt stands: the node to try (or that failed), the position,
// the height of the stack and of the capture trail, and the match recorded
// so far (its length, -1 for none).
struct Walk {
  const int start;
  int node;
  int pos;
  int sp = 0;
  int trailTop = 0;
  int best = -1;
};

enum Step { kRun, kFail, kPop, kDone };

// A repetition: takes as many characters as it can (fewer when its guard
// says the next node could not follow) and leaves a point for the rest.
inline Step runRepetition(Search& search, Walk& w, const Node& node) {
  Scope& scope = search.scope;
  const Text& text = scope.text;
  // end: behind the characters taken; least: behind the fewest the node may
  // keep.
  int end = w.pos;
  int length = 0;
  if (node.unbounded) {
    end = runEnd(search.runs, scope, node, w.pos);
  } else if (w.pos < text.n && takesAt(scope.program, scope.program.atoms[node.atom], text, w.pos, length)) {
    end = w.pos + length;
  }
  int least = w.pos;
  if (node.minCount > 0) {
    if (end == w.pos) return kFail;
    least = node.unbounded ? w.pos + text.lengthAt(w.pos) : end;
  }
  if (node.guard >= 0) {
    end = lastGuarded(scope, guardTables(search), node, end, least);
    if (end < least) return kPop;  // the next node fails for every count
  }
  if (end > least) search.stack.data[w.sp++] = {w.node, w.pos, end - w.pos, w.trailTop};
  w.pos = end;
  w.node = node.next;
  return kRun;
}

// A run of single characters.
inline Step runSequence(const Scope& scope, Walk& w, const Node& node) {
  const Program& program = scope.program;
  const Text& text = scope.text;
  const int n = text.n;
  if (node.asciiLiterals) {
    if (node.length > n - w.pos || !literalsAt(program, node.sequence, node.length, text.bytes + w.pos))
      return kFail;
    w.pos += node.length;
    w.node = node.next;
    return kRun;
  }
  const Atom* atoms = program.atoms.data();
  const int* atom = program.sequenceAtoms.data() + node.sequence;
  const int* const last = atom + node.length;
  int at = w.pos;
  if (node.asciiOnly) {
    // One byte per character, and bytes from 80 up fail.
    if (node.length <= n - w.pos) {
      while (atom < last) {
        const unsigned char b = text.bytes[at];
        if (!takesByte(atoms[*atom], b)) break;
        ++at;
        ++atom;
      }
    }
  } else {
    int length;
    while (atom < last && at < n && takesAt(program, atoms[*atom], text, at, length)) {
      at += length;
      ++atom;
    }
  }
  if (atom < last) return kFail;
  w.pos = at;
  w.node = node.next;
  return kRun;
}

// Tries the node w.node at w.pos.
inline Step runNode(Search& search, Walk& w) {
  Scope& scope = search.scope;
  const Program& program = scope.program;
  const Text& text = scope.text;
  Captures& captures = search.captures;
  const Node& node = program.nodes[w.node];
  if (node.memoSlot >= 0 && search.remembering) {
    if (memoFailed(search.remembering->memo, node.memoSlot, w.pos))
      return kPop;  // known to run out without reaching the end
    search.stack.data[w.sp++] = {w.node, w.pos, -1, search.endCount};
  }
  bool holds = true;  // for the nodes that match nothing
  switch (node.kind) {
    case Node::kCharacters:
      return runRepetition(search, w, node);
    case Node::kSequence:
      return runSequence(scope, w, node);
    case Node::kLineStart:
      holds = w.pos == scope.start || text.bytes[w.pos - 1] == '\n';
      break;
    case Node::kLineEnd:
      holds = w.pos == text.n ||
              (w.pos + 1 < text.n && text.bytes[w.pos] == '\r' && text.bytes[w.pos + 1] == '\n');
      break;
    case Node::kWordBoundary:
      holds = wordBoundary(scope, w.pos);
      break;
    case Node::kGroupOpen:
      captures.groupStart[node.group] = w.pos;
      ++captures.startsVersion;
      break;
    case Node::kGroupClose:
      if (program.hasBackReferences) {
        int g = node.group;
        captures.trail[w.trailTop++] = {g, captures.captureStart[g], captures.captureEnd[g]};
        captures.captureStart[g] = captures.groupStart[g];
        captures.captureEnd[g] = w.pos;
        ++captures.recordsVersion;
      }
      break;
    case Node::kBackReference: {
      int g = node.group;
      if (g > program.groupCount || captures.captureStart[g] < 0 ||
          captures.captureEnd[g] == captures.captureStart[g])
        return kFail;
      Stretches* classes = search.remembering ? &search.remembering->stretches : nullptr;
      int end = backReferenceEnd(captures, scope, classes, g, w.pos);
      if (end < 0) return kFail;
      w.pos = end;
      break;
    }
    case Node::kEnd: {
      ++search.endCount;
      int length = w.pos - w.start;
      if (length > 0) {
        if (w.best >= 0 && !(program.shortest ? length < w.best : length > w.best))
          return kDone;  // the first further match that is not better
        w.best = length;
        // No further match can be longer than one that reaches the end of
        // the text: whatever the points left would find, this one stays.
        if (w.pos == text.n && !program.shortest) return kDone;
      }
      return kPop;
    }
  }
  if (!holds) return kFail;
  w.node = node.next;
  return kRun;
}

// After the node w.node failed at w.pos (where it started): the element
// after its "|", or the failure of its group as a whole, back at the
// group's start; outside all groups, the most recent point.
inline Step fail(const Search& search, Walk& w) {
  const Node* nodes = search.scope.program.nodes.data();
  for (;;) {
    const Node& node = nodes[w.node];
    if (node.alternative >= 0) {
      w.node = node.alternative;
      return kRun;
    }
    if (node.enclosing < 0) return kPop;
    w.node = node.enclosing;  // the group fails as a whole
    w.pos = search.captures.groupStart[nodes[w.node].group];
  }
}

// Takes up the most recent point: its repetition keeps one character fewer
// (fewer still where the guard or the memory of failed arrivals says the
// next node cannot succeed). Markers of arrivals met on the way whose work
// reached no end are remembered as failed. kDone when no point is left.
inline Step takeUpPoint(Search& search, Walk& w) {
  Scope& scope = search.scope;
  const Text& text = scope.text;
  const Node* nodes = scope.program.nodes.data();
  Captures& captures = search.captures;
  Frame* frames = search.stack.data;
  for (;;) {
    if (w.sp == 0) return kDone;
    Frame& frame = frames[w.sp - 1];
    if (frame.count < 0) {
      if (frame.aux == search.endCount)
        memoMarkFailed(search.remembering->memo, nodes[frame.node].memoSlot, frame.pos);
      --w.sp;
      continue;
    }
    const Node& node = nodes[frame.node];
    // The point keeps one character fewer than last time.
    int count = text.previous(frame.pos + frame.count) - frame.pos;
    // The bytes of the fewest characters the node may keep.
    const int least = node.minCount > 0 ? text.lengthAt(frame.pos) : 0;
    // The group texts of the point (the next node's memory may depend on them).
    if (scope.program.hasBackReferences && w.trailTop > frame.aux) {
      while (w.trailTop > frame.aux) {
        const TrailEntry& undo = captures.trail[--w.trailTop];
        captures.captureStart[undo.group] = undo.start;
        captures.captureEnd[undo.group] = undo.end;
      }
      ++captures.recordsVersion;
    }
    const int memoSlot = search.remembering ? nodes[node.next].memoSlot : -1;
    if (memoSlot < 0) {
      if (node.guard >= 0)
        count = lastGuarded(scope, guardTables(search), node, frame.pos + count, frame.pos + least) -
                frame.pos;
    } else {
      Remembering& remembering = *search.remembering;
      for (;;) {
        count = memoLastOpen(remembering.memo, memoSlot, frame.pos + count) - frame.pos;
        if (count < least || node.guard < 0) break;
        int guarded =
            lastGuarded(scope, &remembering.guards, node, frame.pos + count, frame.pos + least) - frame.pos;
        if (guarded == count) break;
        count = guarded;
      }
    }
    if (count < least) {
      --w.sp;
      continue;
    }
    w.pos = frame.pos + count;
    w.node = node.next;
    if (count > least) {
      frame.count = count;
    } else {
      --w.sp;
    }
    return kRun;
  }
}

}  // namespace

int attempt(Search& search, int s) {
  Captures& captures = search.captures;
  const Program& program = search.scope.program;
  Budget& budget = search.scope.budget;
  if (program.hasBackReferences) {
    for (int g = 0; g <= program.groupCount; ++g) captures.captureStart[g] = -1;
    ++captures.recordsVersion;
  }
  Walk w{s, 0, s};
  Step step = kRun;
  for (;;) {
    ++budget.visits;
    if (++budget.steps > budget.checkpoint && !passCheckpoint(search)) return w.best;
    switch (step) {
      case kRun: step = runNode(search, w); break;
      case kFail: step = fail(search, w); break;
      default: step = takeUpPoint(search, w); break;
    }
    if (step == kDone) return w.best;
  }
}

}  // namespace regex_internal
