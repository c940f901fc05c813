// Routing at a point, the walks along routing of one net and the removal of
// what a step has collected.
//
// The walks keep their own stack rather than recursing once per segment: a
// chain of a few hundred thousand segments must not exhaust the thread's
// stack. Each stack frame holds exactly what one level of the recursive form
// holds (the segment, the point it continues from, the objects found there
// and the position in them), so the order of what is appended is the same.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_set>
#include <vector>

#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"
#include "model/qeTypeCodes.h"
#include "pairpcb/qePairPcb.h"
#include "pairpcb/qePairPointIndex.h"

namespace qeLibrary {

namespace {

using ObjectList = std::vector<qeCadPcb*>;
using Membership = std::unordered_set<const qeCadPcb*>;

bool IsSegmentKind(const qeCadPcb* object) {
  if (object == nullptr) return false;
  const uint32_t code = object->GetTypeCode();
  return code == QE_TYPE_NETSEG || code == QE_TYPE_NETSEGWIRE || code == QE_TYPE_NETSEGARC;
}

bool IsVia(const qeCadPcb* object) { return object != nullptr && object->GetTypeCode() == QE_TYPE_INSTVIA; }

// Byte-wise equality where a missing name is the empty name.
bool SameName(const qeString& a, const qeString& b) {
  const char* pa = static_cast<const char*>(a);
  const char* pb = static_cast<const char*>(b);
  return std::strcmp(pa != nullptr ? pa : "", pb != nullptr ? pb : "") == 0;
}

bool Touches(const qePoint& a, const qePoint& b) { return qePairPointIndex::Touches(a, b); }

bool EndAt(const qeNetSeg* seg, const qePoint& p) { return Touches(seg->start, p) || Touches(seg->end, p); }

bool IsVertical(const qeNetSeg* seg) { return std::fabs(seg->end.x - seg->start.x) < qePairPcb::TOUCH; }

// The net a walk step follows: the one of the segment's trace when the
// traces have been made, else its own.
qeString TraceNetName(const qeNetSeg* seg) {
  const qeNetTrace* trace = seg->GetTrace();
  return trace != nullptr ? trace->GetNetName() : seg->GetNetName();
}

void Append(ObjectList& list, Membership& members, qeCadPcb* object) {
  list.push_back(object);
  members.insert(object);
}

}  // namespace

// --------------------------------------------------------------- the index

qePairPointIndex& qePairPcb::XPointIndex() {
  if (!m_pPointIndex) m_pPointIndex = std::make_unique<qePairPointIndex>(*m_pTarBoard);
  return *m_pPointIndex;
}

void qePairPcb::NoteRoutingAdded(qeCadPcb* object) {
  if (m_pPointIndex) m_pPointIndex->Added(object);
}

void qePairPcb::NoteRoutingMoved(qeCadPcb* object) {
  if (m_pPointIndex) m_pPointIndex->Moved(object);
}

void qePairPcb::NoteRoutingRemoved(qeCadPcb* object) {
  if (m_pPointIndex) m_pPointIndex->Removed(object);
}

void qePairPcb::CollectObjectsAtPoint(qePoint point, std::vector<qeCadPcb*>& out) {
  if (m_pTarBoard == nullptr) return;
  XPointIndex().Collect(point, out);
}

// ------------------------------------------------------ connected routing

void qePairPcb::CollectConnectedRouting(qeNetSeg* seg, std::vector<qeCadPcb*>* list) {
  if (seg == nullptr || list == nullptr) return;
  const qeString name = seg->GetNetName();
  for (const qePoint& end : {seg->start, seg->end}) {
    ObjectList found;
    CollectObjectsAtPoint(end, found);
    for (qeCadPcb* object : found) {
      if (IsVia(object)) {
        const auto* via = static_cast<const qeInstVia*>(object);
        if (SameName(via->GetNetName(), name) && Touches(via->GetOrigin(), end)) list->push_back(object);
      } else if (IsSegmentKind(object) && object != seg) {
        auto* other = static_cast<qeNetSeg*>(object);
        if (!SameName(other->GetNetName(), name) || !EndAt(other, end)) continue;
        list->push_back(object);
        WalkConnectedRouting(list, other, end);
      }
    }
  }
}

void qePairPcb::WalkConnectedRouting(std::vector<qeCadPcb*>* list, qeNetSeg* seg, qePoint from) {
  if (list == nullptr || seg == nullptr) return;
  struct Frame {
    qeNetSeg* seg;
    qeString name;
    qePoint next[2];
    int count = 0;
    int current = 0;
    bool loaded = false;
    ObjectList found;
    size_t position = 0;
  };
  Membership members(list->begin(), list->end());
  std::vector<Frame> stack;
  auto push = [&](qeNetSeg* s, const qePoint& f) {
    Frame frame;
    frame.seg = s;
    frame.name = TraceNetName(s);
    // Entered at its start, it goes on from its end; entered at its end,
    // from its start; a segment of zero length does both.
    if (Touches(s->start, f)) frame.next[frame.count++] = s->end;
    if (Touches(s->end, f)) frame.next[frame.count++] = s->start;
    stack.push_back(std::move(frame));
  };
  push(seg, from);
  while (!stack.empty()) {
    const size_t top = stack.size() - 1;
    if (!stack[top].loaded || stack[top].position == stack[top].found.size()) {
      if (stack[top].loaded) ++stack[top].current;
      if (stack[top].current >= stack[top].count) {
        stack.pop_back();
        continue;
      }
      stack[top].found.clear();
      CollectObjectsAtPoint(stack[top].next[stack[top].current], stack[top].found);
      stack[top].position = 0;
      stack[top].loaded = true;
      continue;
    }
    Frame& frame = stack[top];
    qeCadPcb* object = frame.found[frame.position++];
    const qePoint q = frame.next[frame.current];
    if (IsVia(object)) {
      const auto* via = static_cast<const qeInstVia*>(object);
      if (SameName(via->GetNetName(), frame.name) && Touches(via->GetOrigin(), q)) Append(*list, members, object);
    } else if (IsSegmentKind(object) && object != frame.seg) {
      auto* other = static_cast<qeNetSeg*>(object);
      if (!SameName(other->GetNetName(), frame.name) || !EndAt(other, q) || members.count(object) != 0) continue;
      Append(*list, members, object);
      push(other, q);
    }
  }
}

// ------------------------------------------------------------- the walks

namespace {

// What a walk finds at the far end of a segment: the other routing of its
// net ending there (not the segment, not listed yet) and the last via of
// the net there.
struct FarEnd {
  int count = 0;
  qeCadPcb* via = nullptr;
};

FarEnd Inspect(const ObjectList& found, const qeNetSeg* seg, const qeString& net, const qePoint& far,
               const Membership& members) {
  FarEnd result;
  for (qeCadPcb* object : found) {
    if (IsVia(object)) {
      const auto* via = static_cast<const qeInstVia*>(object);
      if (SameName(via->GetNetName(), net) && Touches(via->GetOrigin(), far)) result.via = object;
    } else if (IsSegmentKind(object) && object != seg) {
      const auto* other = static_cast<const qeNetSeg*>(object);
      if (SameName(other->GetNetName(), net) && EndAt(other, far) && members.count(object) == 0) ++result.count;
    }
  }
  return result;
}

// One level of a walk: the segment, where it was entered, which of its ends
// is being tried and the objects at the far end.
struct WalkFrame {
  qeNetSeg* seg;
  qePoint entry;
  qeString net;
  int end = -1;  // 0 start, 1 end; -1 before the first
  qePoint far;
  ObjectList found;
  size_t position = 0;
  bool scanning = false;
};

WalkFrame MakeFrame(qeNetSeg* seg, const qePoint& entry) {
  WalkFrame frame;
  frame.seg = seg;
  frame.entry = entry;
  frame.net = seg->GetNetName();
  return frame;
}

// Moves the frame to its next end that lies at the entry point; false when
// none is left.
bool NextEnd(WalkFrame& frame) {
  while (++frame.end < 2) {
    const qePoint& e = frame.end == 0 ? frame.seg->start : frame.seg->end;
    if (!Touches(e, frame.entry)) continue;
    frame.far = frame.end == 0 ? frame.seg->end : frame.seg->start;
    return true;
  }
  return false;
}

}  // namespace

void qePairPcb::WalkRouting(std::vector<qeCadPcb*>* list, qeNetSeg* seg, qePoint from, bool stopBeforeVertical,
                            bool addStopVia) {
  if (list == nullptr || seg == nullptr) return;
  Membership members(list->begin(), list->end());
  std::vector<WalkFrame> stack;
  stack.push_back(MakeFrame(seg, from));
  while (!stack.empty()) {
    WalkFrame& frame = stack.back();
    if (!frame.scanning) {
      if (!NextEnd(frame)) {
        stack.pop_back();
        continue;
      }
      frame.found.clear();
      CollectObjectsAtPoint(frame.far, frame.found);
      const FarEnd at = Inspect(frame.found, frame.seg, frame.net, frame.far, members);
      if (at.via != nullptr) {
        // A via of the net ends the walk; it is taken when asked for or
        // when nothing else continues there.
        if ((addStopVia || at.count == 0) && members.count(at.via) == 0) Append(*list, members, at.via);
        stack.pop_back();
        continue;
      }
      if (at.count > 1) {
        stack.pop_back();
        continue;
      }
      frame.position = 0;
      frame.scanning = true;
    }
    if (frame.position == frame.found.size()) {
      frame.scanning = false;
      continue;
    }
    qeCadPcb* object = frame.found[frame.position++];
    if (!IsSegmentKind(object) || object == frame.seg) continue;
    auto* other = static_cast<qeNetSeg*>(object);
    if (!SameName(other->GetNetName(), frame.net) || !EndAt(other, frame.far)) continue;
    if (stopBeforeVertical && IsVertical(other)) {
      stack.pop_back();
      continue;
    }
    if (members.count(object) != 0) continue;
    Append(*list, members, object);
    const qePoint far = frame.far;
    stack.push_back(MakeFrame(other, far));
  }
}

bool qePairPcb::WalkThroughTrace(std::vector<qeCadPcb*>* list, qeNetSeg* seg, qePoint from) {
  if (list == nullptr) return false;
  if (seg == nullptr) {
    ObjectList().swap(*list);
    return false;
  }
  Membership members(list->begin(), list->end());
  std::vector<WalkFrame> stack;
  stack.push_back(MakeFrame(seg, from));
  while (!stack.empty()) {
    WalkFrame& frame = stack.back();
    if (!frame.scanning) {
      if (!NextEnd(frame)) {
        stack.pop_back();
        continue;
      }
      frame.found.clear();
      CollectObjectsAtPoint(frame.far, frame.found);
      const FarEnd at = Inspect(frame.found, frame.seg, frame.net, frame.far, members);
      // A via does not stop this walk.
      if (at.via != nullptr && members.count(at.via) == 0) Append(*list, members, at.via);
      if (at.count > 1) {
        ObjectList().swap(*list);
        return false;
      }
      frame.position = 0;
      frame.scanning = true;
    }
    if (frame.position == frame.found.size()) {
      frame.scanning = false;
      continue;
    }
    qeCadPcb* object = frame.found[frame.position++];
    if (!IsSegmentKind(object) || object == frame.seg || members.count(object) != 0) continue;
    auto* other = static_cast<qeNetSeg*>(object);
    if (!SameName(other->GetNetName(), frame.net) || !EndAt(other, frame.far)) continue;
    Append(*list, members, object);
    const qePoint far = frame.far;
    stack.push_back(MakeFrame(other, far));
  }
  return true;
}

// --------------------------------------------------------------- removal

void qePairPcb::DeleteCollectedRouting(const std::vector<qeCadPcb*>& list) { XRemoveRouting(list); }

void qePairPcb::XRemoveRouting(const std::vector<qeCadPcb*>& objects) {
  qeLibBoard* board = m_pTarBoard;
  if (board == nullptr || objects.empty()) return;
  std::unordered_set<const qeCadPcb*> wanted;
  for (const qeCadPcb* object : objects)
    if (object != nullptr) wanted.insert(object);
  // Only the board's children are its to delete; anything else on the list
  // is not even looked at.
  struct Found {
    qeCadPcb* object;
    int32_t index;
  };
  std::vector<Found> found;
  const auto& children = board->GetChildren();
  if (m_pChildSlots) {
    for (const qeCadPcb* object : objects) {
      if (object == nullptr || wanted.erase(object) == 0) continue;
      const auto slot = m_pChildSlots->find(object);
      if (slot != m_pChildSlots->end() && children.GetAt(slot->second) == object)
        found.push_back({const_cast<qeCadPcb*>(object), slot->second});
    }
  } else {
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      qeCadPcb* child = children.GetAt(i);
      if (child != nullptr && wanted.erase(child) != 0) found.push_back({child, i});
    }
  }
  if (found.empty()) return;

  // Segments leave the ports at their end x values and the divided
  // segments, in one pass per container.
  std::map<double, std::unordered_set<const qeNetSeg*>> perPort;
  std::unordered_set<const qeNetSeg*> divided;
  for (const Found& f : found) {
    if (!IsSegmentKind(f.object)) continue;
    const auto* seg = static_cast<const qeNetSeg*>(f.object);
    if (!m_pDividedCount) {
      divided.insert(seg);
    } else if (const auto count = m_pDividedCount->find(seg); count != m_pDividedCount->end() && count->second > 0) {
      count->second = 0;
      divided.insert(seg);
    }
    for (const double x : {seg->start.x, seg->end.x}) {
      if (!std::isfinite(x)) continue;
      for (auto it = m_mapPorts.lower_bound(x - TOUCH); it != m_mapPorts.end() && it->first <= x + TOUCH; ++it)
        if (std::fabs(it->first - x) < TOUCH) perPort[it->first].insert(seg);
    }
  }
  auto dropFirst = [](std::vector<qeNetSeg*>& vector, std::unordered_set<const qeNetSeg*> drop) {
    size_t kept = 0;
    for (size_t i = 0; i < vector.size(); ++i) {
      if (drop.erase(vector[i]) != 0) continue;
      vector[kept++] = vector[i];
    }
    vector.resize(kept);
  };
  // A segment cut twice at one border can stand twice in the divided list;
  // a deleted segment must leave no entry behind there.
  auto dropAll = [](std::vector<qeNetSeg*>& vector, const std::unordered_set<const qeNetSeg*>& drop) {
    size_t kept = 0;
    for (size_t i = 0; i < vector.size(); ++i)
      if (drop.count(vector[i]) == 0) vector[kept++] = vector[i];
    vector.resize(kept);
  };
  for (auto& [x, segs] : perPort) dropFirst(m_mapPorts[x], segs);
  if (!divided.empty()) dropAll(m_listDividedSegs, divided);

  // One pass of deletions and one compaction; the quadtree, when the board
  // follows edits, is rebuilt once at the end instead of once per object.
  const bool follow = board->IsFollowingEdits();
  board->SetFollowEdits(false);
  for (const Found& f : found) {
    NoteRoutingRemoved(f.object);
    if (m_pChildSlots) m_pChildSlots->erase(f.object);
    board->RemoveChildAt(f.object, f.index);
  }
  if (m_pChildSlots) return;  // the step closes the slots at its end
  board->CompactChildren();
  board->XUpdateBoundBox();
  if (follow) board->XUpdateQuadTree();
}

void qePairPcb::XBeginDeferredRemoval() {
  qeLibBoard* board = m_pTarBoard;
  m_bFollowEditsDeferred = board->IsFollowingEdits();
  board->SetFollowEdits(false);
  m_pChildSlots = std::make_unique<std::unordered_map<const qeCadPcb*, int32_t>>();
  const auto& children = board->GetChildren();
  m_pChildSlots->reserve(static_cast<size_t>(children.GetCount()));
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (children.GetAt(i) != nullptr) (*m_pChildSlots)[children.GetAt(i)] = i;
  m_pDividedCount = std::make_unique<std::unordered_map<const qeCadPcb*, int32_t>>();
  for (const qeNetSeg* seg : m_listDividedSegs) ++(*m_pDividedCount)[seg];
}

void qePairPcb::XEndDeferredRemoval() {
  if (!m_pChildSlots) return;
  m_pChildSlots.reset();
  m_pDividedCount.reset();
  qeLibBoard* board = m_pTarBoard;
  board->CompactChildren();
  board->XUpdateBoundBox();
  if (m_bFollowEditsDeferred) board->XUpdateQuadTree();
}

}  // namespace qeLibrary
