// qePolygonOperator: splitting a keyhole polygon at its vertical bridges.
//
// The vertices walked so far form a ring. Each downward vertical edge is
// pushed on a stack; an upward vertical edge that runs back along a stacked
// one closes a bridge, and the ring's points back to where the bridge met
// the hole form that hole.
#include <cmath>
#include <memory>

#include "foundation/qeContainerDouble.h"
#include "geometry/qeGeomFunc.h"
#include "geometry/qePolygonOps.h"

namespace qeLibrary {

namespace {

using Ring = qeContainerDouble<qePoint>;
using RingNode = qeNodeDouble<qePoint>;
using Stack = qeContainerLinear<RingNode*>;

bool Near(double a, double b) { return std::fabs(a - b) < QE_TOLERANCE; }

// Pops entries until the head's point equals `point`; that one is popped too
// unless `keep`.
void PopTo(Stack& stack, const qePoint& point, bool keep) {
  while (stack.GetCount() > 0) {
    if (stack.GetHead()->value->value == point) {
      if (!keep) stack.RemoveHead();
      return;
    }
    stack.RemoveHead();
  }
}

// Where the upward edge (p, q) meets the stacked edge (d, n), or null.
std::unique_ptr<qeLine> MeetStacked(const qeLine& up, const qeLine& stacked) {
  if (stacked.IsVertical()) {
    if (!Near(up.start.x, stacked.start.x)) return nullptr;
    return std::unique_ptr<qeLine>(qeGetCollinearOverlap(up, stacked));
  }
  return std::unique_ptr<qeLine>(qeIntersectSegments(up, stacked));
}

// Matches the upward edge (p, q) against the stack; true with the point x
// where the hole's loop ends.
bool MatchUpwardEdge(const qePoint& p, const qePoint& q, Ring& ring, Stack& stack, qePoint& x) {
  for (const qeNodeLinear<RingNode*>* entry = stack.GetHead(); entry != nullptr; entry = entry->next) {
    RingNode* d = entry->value;
    RingNode* n = d->next;
    if (n == nullptr) return false;
    if (!Near(q.x, d->value.x)) continue;
    std::unique_ptr<qeLine> meet = MeetStacked(qeLine(p, q), qeLine(d->value, n->value));
    if (!meet) continue;
    x = meet->start;
    const qePoint dPoint = d->value;
    if (p == n->value && dPoint < q) {
      PopTo(stack, dPoint, false);
      return true;
    }
    if (qeIsGreater(p.y, n->value.y)) ring.InsertAfter(d, x);
    // A bridge that ends below the stacked edge's top leaves the part above
    // open for a later hole.
    PopTo(stack, dPoint, qeIsLess(q.y, dPoint.y));
    return true;
  }
  return false;
}

// Moves the ring's points from its end back to x into a new closed polygon.
// Stack entries on the points taken go with them.
qePolygon* ExtractLoop(Ring& ring, Stack& stack, const qePoint& x) {
  auto loop = std::make_unique<qePolygon>();
  bool first = true;
  while (ring.GetCount() > 0) {
    RingNode* tail = ring.GetTail();
    while (stack.Find(tail) < stack.GetCount()) stack.Remove(tail);
    const qePoint point = ring.RemoveTail();
    const bool reachedX = !first && point == x;
    if (first || reachedX || !(point == loop->GetVertices().GetTail()->value))
      loop->AddPoint(point, false);
    first = false;
    if (reachedX) break;
  }
  loop->RemoveRedundantPoints();
  loop->UpdateBounds();
  loop->Close();
  return loop.release();
}

}  // namespace

qeContainerLinear<qePolygon*>* qePolygonOperator::SplitOutline(qeContainerLinear<qePolygon*>* list) {
  if (list == nullptr || m_pPolygon == nullptr) return list;
  m_pPolygon->RemoveRedundantPoints();
  qePolygon* outer = new qePolygon;
  list->AddTail(outer);

  Ring ring;
  Stack stack;
  const qeNodeLinear<qePoint>* node = m_pPolygon->GetVertices().GetHead();
  if (node == nullptr) return list;
  qePoint prev = node->value;
  for (node = node->next; node != nullptr; node = node->next) {
    const qePoint& cur = node->value;
    RingNode* r = ring.AddTail(prev);
    if (r != nullptr && !prev.IsArc() && !cur.IsArc() && Near(prev.x, cur.x)) {
      if (qeIsGreater(prev.y, cur.y)) {
        stack.AddHead(r);
      } else if (qeIsLess(prev.y, cur.y)) {
        qePoint x;
        // Every match pops the stack or shortens the ring; stop when one
        // does neither, so that input not built as keyholes cannot loop.
        while (stack.GetCount() > 0) {
          const int32_t stackBefore = stack.GetCount(), ringBefore = ring.GetCount();
          if (!MatchUpwardEdge(prev, cur, ring, stack, x)) break;
          list->AddTail(ExtractLoop(ring, stack, x));
          if (stack.GetCount() >= stackBefore && ring.GetCount() >= ringBefore) break;
        }
      }
    }
    prev = cur;
  }
  ring.AddTail(prev);

  for (const RingNode* n = ring.GetHead(); n != nullptr; n = n->next) outer->AddPoint(n->value, false);
  // A bridge leaves its upper end on the outline twice in a row; merged
  // first, the point is dropped as collinear on a slanted edge as it is on a
  // level one.
  outer->RemoveDuplicatePoints();
  outer->RemoveRedundantPoints();
  outer->UpdateBounds();
  outer->Close();
  return list;
}

}  // namespace qeLibrary
