// qePolygon: shape recognition, extreme vertices, containment, orientation
// and the edge above a point.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "foundation/qeContainerMap.h"
#include "geometry/qePolygon.h"
#include "geometry/qePolygonEdgeAbove.h"

namespace qeLibrary {

namespace {

using Node = qeNodeLinear<qePoint>;

// The comparison is strict, so two values exactly QE_TOLERANCE apart are not near, and a NaN is
// near nothing.
bool Near(double a, double b) { return std::fabs(a - b) < QE_TOLERANCE; }

// The alternating-edge test shared by both rectangle queries: five vertices,
// each edge vertical or horizontal and of the other kind than the one before.
bool AlternatingFiveEdges(const qePolygon::VertexList& list, double& minX, double& minY,
                          double& maxX, double& maxY) {
  // Four sides need five vertices, the last one ending the fourth side. The count also rules out
  // an empty list, so the loop may read the head's next without a check.
  if (list.GetCount() != 5) return false;
  minX = minY = DBL_MAX;
  maxX = maxY = -DBL_MAX;
  int previous = 0;  // 1 vertical, 2 horizontal
  for (const Node* n = list.GetHead(); n->next != nullptr; n = n->next) {
    const qePoint& a = n->value;
    const qePoint& b = n->next->value;
    for (const qePoint* p : {&a, &b}) {
      if (qeIsLess(p->x, minX)) minX = p->x;
      if (qeIsLess(p->y, minY)) minY = p->y;
      if (qeIsGreater(p->x, maxX)) maxX = p->x;
      if (qeIsGreater(p->y, maxY)) maxY = p->y;
    }
    int kind;
    // x is compared first, so an edge with no length counts as vertical.
    if (Near(a.x, b.x))
      kind = 1;
    else if (Near(a.y, b.y))
      kind = 2;
    else
      return false;
    // The first edge may be of either kind because previous starts at 0. After that, two edges of
    // one kind in a row fail, as with an extra vertex halfway along a side. The bounds have been
    // partly written by then, so callers use them only after true.
    if (kind == previous) return false;
    previous = kind;
  }
  return true;
}

// Cross product deciding the turn at Q of P -> Q -> C: a clockwise turn
// when positive beyond the tolerance.
bool IsClockwiseTurn(const qePoint& p, const qePoint& q, const qePoint& c) {
  // With P (0, 0), Q (0, 1) and C (1, 1), up and then right, this gives 0 * 0 - 1 * (0 - 1) = 1, a
  // clockwise turn. Points in a line give 0 and so answer false, just as a counter-clockwise turn
  // does.
  const double cross = (c.y - q.y) * (p.x - q.x) - (c.x - q.x) * (p.y - q.y);
  return cross > 0 && std::fabs(cross) >= QE_TOLERANCE;
}

// The third comparison catches a spike: P, Q, P has unequal neighbours but no turn to measure.
bool PairwiseUnequal(const qePoint& a, const qePoint& b, const qePoint& c) {
  return a != b && b != c && a != c;
}

// Walks the vertices and keeps the best by `better`.
template <class Better>
int32_t FindExtreme(const qePolygon::VertexList& list, qePoint* out, Better better) {
  // A later vertex must be strictly better to replace the best, so on a full tie the earliest
  // index is kept. An empty list gives -1 and leaves out untouched.
  const Node* best = list.GetHead();
  if (best == nullptr) return -1;
  int32_t bestIndex = 0, index = 1;
  for (const Node* n = best->next; n != nullptr; n = n->next, ++index) {
    if (better(n->value, best->value)) {
      best = n;
      bestIndex = index;
    }
  }
  if (out != nullptr) *out = best->value;
  return bestIndex;
}

}  // namespace

// Recognises an outline that only runs to and fro between two points: no arcs, and exactly two
// distinct vertices however often they repeat, so A, B, A qualifies. The ends come out in the
// map's iteration order, which need not be the order of the outline.
bool qePolygon::GetLineEnds(double& x1, double& y1, double& x2, double& y2) const {
  if (GetCount() == 0) return false;
  qeContainerMap<qePoint, int32_t> distinct;
  for (const Node* n = m_vertices.GetHead(); n != nullptr; n = n->next) {
    if (n->value.IsArc()) return false;
    distinct.SetAt(n->value, 0);
    if (distinct.GetCount() > 2) return false;  // keys are never merged away again
  }
  if (distinct.GetCount() != 2) return false;
  auto it = distinct.GetIterator();
  const qePoint low = it.GetKey();
  it++;
  const qePoint& high = it.GetKey();
  x1 = low.x;
  y1 = low.y;
  x2 = high.x;
  y2 = high.y;
  return true;
}

// Tests the vertices as stored, so a redundant point on a side makes it fail;
// GetAxisRectangleBounds removes such points first.
bool qePolygon::IsAxisRectangle(qeRect* rect) const {
  double minX, minY, maxX, maxY;
  if (!AlternatingFiveEdges(m_vertices, minX, minY, maxX, maxY)) return false;
  if (rect != nullptr) *rect = qeRect(minX, maxY, maxX, minY);
  return true;
}

// Works on a cleaned copy and leaves this polygon unchanged. The outputs may each be null and are
// written only on success.
bool qePolygon::GetAxisRectangleBounds(double* minX, double* minY, double* maxX, double* maxY) const {
  qePolygon copy;
  CopyWithoutRedundantPoints(&copy);
  // An open outline with four corners needs its closing vertex to reach the five that the edge
  // test demands.
  if (copy.IsOpen()) copy.Close();
  double x1, y1, x2, y2;
  if (!AlternatingFiveEdges(copy.m_vertices, x1, y1, x2, y2)) return false;
  if (minX != nullptr) *minX = x1;
  if (minY != nullptr) *minY = y1;
  if (maxX != nullptr) *maxX = x2;
  if (maxY != nullptr) *maxY = y2;
  return true;
}

// Finds the vertex pattern shared by oblongs and rings, such as P0 P1 C P2 P3 C P0 with centres at
// indices 2 and 5. The pointers are set only on success and refer to vertices inside this
// polygon's list, so they must not outlive it.
bool qePolygon::ITwoArcsThreeApart(const qePoint** first, const qePoint** second) const {
  if (GetCount() != 7) return false;
  const Node* arcs[2] = {nullptr, nullptr};
  const Node* neighbours[2][2];
  int32_t indices[2] = {0, 0}, found = 0, index = 0;
  for (const Node *before = nullptr, *n = m_vertices.GetHead(); n != nullptr; before = n, n = n->next, ++index) {
    if (!n->value.IsArc()) continue;
    // Refuses a third arc, and an arc centre at either end of the list, where it would lack a
    // start or an end point.
    if (found == 2 || before == nullptr || n->next == nullptr) return false;
    arcs[found] = n;
    neighbours[found][0] = before;
    neighbours[found][1] = n->next;
    indices[found++] = index;
  }
  if (found != 2 || indices[1] - indices[0] != 3) return false;
  // The chord across each arc must be the same.
  for (int axis = 0; axis < 2; ++axis) {
    double d[2];
    for (int i = 0; i < 2; ++i) {
      const qePoint& b = neighbours[i][0]->value;
      const qePoint& a = neighbours[i][1]->value;
      // Absolute differences let the two chords run in opposite directions, as they do when the
      // outline goes round.
      d[i] = axis == 0 ? std::fabs(a.x - b.x) : std::fabs(a.y - b.y);
    }
    if (!Near(d[0], d[1])) return false;
  }
  *first = &arcs[0]->value;
  *second = &arcs[1]->value;
  return true;
}

bool qePolygon::GetOblongShape(qePoint* centre, qeSize* size) const {
  const qePoint *a, *b;
  if (!ITwoArcsThreeApart(&a, &b)) return false;
  if (a->r != b->r) return false;
  const bool sameX = a->x == b->x, sameY = a->y == b->y;
  // Exactly one coordinate must agree: both equal means concentric arcs, neither means a slanted
  // shape.
  if (sameX == sameY) return false;
  if (centre != nullptr) {
    centre->x = (a->x + b->x) / 2;
    centre->y = (a->y + b->y) / 2;
  }
  if (size != nullptr) {
    // Centres (0, 0) and (10, 0) with radius 2 give across 4 and along 4 + 10 = 14, hence a size
    // of 14 by 4.
    const double across = 2 * std::fabs(a->r), along = across + a->GetDistance(*b);
    *size = Near(a->x, b->x) ? qeSize(across, along) : qeSize(along, across);
  }
  return true;
}

bool qePolygon::GetRingShape(qePoint* centre, double* meanRadius, double* width) const {
  const qePoint *a, *b;
  if (!ITwoArcsThreeApart(&a, &b)) return false;
  // Both arcs must share one centre exactly but differ in radius. Radii 5 and 3 then give a mean
  // of 4 and a width of 2.
  if (a->r == b->r || a->x != b->x || a->y != b->y) return false;
  const double r1 = std::fabs(a->r), r2 = std::fabs(b->r);
  if (meanRadius != nullptr) *meanRadius = (r1 + r2) / 2;
  if (width != nullptr) *width = std::fabs(r1 - r2);
  if (centre != nullptr) *centre = *a;
  return true;
}

// Among equally high vertices the rightmost wins. For a square from (0, 0) to (4, 4) this is (4,
// 4), while GetLeftVertex gives (0, 4) and GetRightVertex (4, 0).
int32_t qePolygon::GetTopVertex(qePoint* out) const {
  return FindExtreme(m_vertices, out, [](const qePoint& v, const qePoint& best) {
    return qeIsGreater(v.y, best.y) || (Near(v.y, best.y) && qeIsGreater(v.x, best.x));
  });
}

int32_t qePolygon::GetLeftVertex(qePoint* out) const {
  return FindExtreme(m_vertices, out, [](const qePoint& v, const qePoint& best) {
    return qeIsLess(v.x, best.x) || (Near(v.x, best.x) && qeIsGreater(v.y, best.y));
  });
}

int32_t qePolygon::GetRightVertex(qePoint* out) const {
  return FindExtreme(m_vertices, out, [](const qePoint& v, const qePoint& best) {
    return qeIsGreater(v.x, best.x) || (Near(v.x, best.x) && qeIsLess(v.y, best.y));
  });
}

// Even-odd test with a ray towards greater x. Starting from the tail supplies the closing edge of
// an open list; in a closed list that edge has no length and never toggles.
bool qePolygon::ContainsPoint(const qePoint& point) const {
  const Node* tail = m_vertices.GetTail();
  if (tail == nullptr) return false;
  const double x = point.x, y = point.y;
  bool inside = false;
  double xa = tail->value.x, ya = tail->value.y;
  for (const Node* n = m_vertices.GetHead(); n != nullptr; n = n->next) {
    // A vertex on the point is passed over: the edge runs on to the next one.
    // (x first: the full comparison is a call.)
    if (Near(n->value.x, point.x) && n->value == point) continue;
    const double xb = n->value.x, yb = n->value.y;
    // The strict comparison on both ends counts a vertex shared by two rising edges once, and it
    // skips horizontal edges, which would otherwise divide by zero.
    if ((ya > y) != (yb > y) && x < (y - ya) * (xb - xa) / (yb - ya) + xa) inside = !inside;
    xa = xb;
    ya = yb;
  }
  return inside;
}

// Answers true for clockwise. A single vertex or a pair is decided by the sign of r, a longer list
// by its first three mutually unequal vertices.
bool qePolygon::TestOrientation() const {
  const int32_t count = GetCount();
  if (count == 1) return qeIsLess(m_vertices.GetHead()->value.r, 0);
  if (count < 3) return count == 2 && qeIsGreater(m_vertices.GetTail()->value.r, 0);
  for (const Node* n = m_vertices.GetHead(); n->next->next != nullptr; n = n->next) {
    const qePoint& p = n->value;
    const qePoint& q = n->next->value;
    const qePoint& c = n->next->next->value;
    if (!PairwiseUnequal(p, q, c)) continue;
    // ContainsPoint passes over the vertex equal to Q and joins its neighbours directly, so Q is
    // found inside only where the corner is a dent.
    const bool turn = IsClockwiseTurn(p, q, c);
    // At a reflex corner the outline turns against its own direction.
    return ContainsPoint(q) ? !turn : turn;
  }
  return false;
}

// Returns 1 for clockwise, 2 for counter-clockwise and -1 when no three consecutive points are
// mutually unequal. The turn comes from the list but the reflex test from this polygon, so the
// points must trace this polygon's outline.
int32_t qePolygon::GetPointListOrientation(const qeContainerVector<qePoint>& points,
                                           int32_t count) const {
  count = std::min(count, points.GetCount());
  for (int32_t b = 0; b < count - 2; ++b) {
    const qePoint& p = points.GetAt(b);
    const qePoint& q = points.GetAt(b + 1);
    const qePoint& c = points.GetAt(b + 2);
    if (!PairwiseUnequal(p, q, c)) continue;
    const bool clockwiseTurn = IsClockwiseTurn(p, q, c);
    const bool reflex = ContainsPoint(q);
    return (reflex == clockwiseTurn) ? 2 : 1;
  }
  return -1;
}

// Only edges between stored neighbours are searched. Unlike ContainsPoint, it adds no edge from
// the tail back to the head.
int32_t qePolygon::FindEdgeAbove(const qePoint& point, qePoint& hit, bool& onVertex) const {
  qeEdgeAboveSearch search(point);
  for (const Node* n = m_vertices.GetHead(); n != nullptr && n->next != nullptr; n = n->next)
    search.Edge(n->value, n->next->value);
  return search.Result(hit, onVertex);
}

}  // namespace qeLibrary
