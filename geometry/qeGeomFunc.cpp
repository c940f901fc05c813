/*
 * Decides how points, segments, rectangles and point rings lie to each other, and computes where
 * lines meet. Containment counts the edges crossed by a ray running from the point towards larger
 * x; an odd number means inside. For many queries on one ring, qePointListIndex sorts its edges
 * into bands of y, and qePointListOverlap adds boxes over runs of points to skip distant parts.
 * Both keep pointers to the ring's points, so the ring must stay alive and unchanged from Build to
 * the last query. Functions that return a pointer hand a new object to the caller, or null when
 * nothing is found.
 */
#include "geometry/qeGeomFunc.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/qePolygon.h"

namespace qeLibrary {

namespace {

using Node = qeNodeLinear<qePoint>;

// A difference of exactly QE_TOLERANCE no longer counts as near.
bool Near(double a, double b) { return std::fabs(a - b) < QE_TOLERANCE; }

// Cohen-Sutherland outcode of a point: 1 left, 2 right, 4 below, 8 above.
int OutCode(double x, double y, const qeRect& r, bool tolerant) {
  // At most one bit is set per axis, so a point left of and below the rectangle has 1 + 4 = 5, and
  // 0 means inside or on the border.
  int code = 0;
  if (tolerant) {
    if (qeIsLess(x, r.GetMinX())) code |= 1;
    else if (qeIsGreater(x, r.GetMaxX())) code |= 2;
    if (qeIsLess(y, r.GetMinY())) code |= 4;
    else if (qeIsGreater(y, r.GetMaxY())) code |= 8;
  } else {
    if (x < r.GetMinX()) code |= 1;
    else if (x > r.GetMaxX()) code |= 2;
    if (y < r.GetMinY()) code |= 4;
    else if (y > r.GetMaxY()) code |= 8;
  }
  return code;
}

// Projects the point onto the line and holds the foot within the segment. From (13, 4) to the
// segment (0, 0)-(10, 0), t is 1.3, so the foot is the end (10, 0) and the distance 5. A segment
// without length keeps its start as the foot.
double DistanceToSegment(double x, double y, const qePoint& p, const qePoint& c) {
  const double dx = c.x - p.x, dy = c.y - p.y;
  const double lengthSq = dx * dx + dy * dy;
  double fx = p.x, fy = p.y;
  if (lengthSq != 0) {
    const double t = ((x - p.x) * dx + (y - p.y) * dy) / lengthSq;
    if (t > 1) {
      fx = c.x;
      fy = c.y;
    } else if (t >= 0) {
      fx = p.x + t * dx;
      fy = p.y + t * dy;
    }
  }
  return std::sqrt(qeSquare(x - fx) + qeSquare(y - fy));
}

// The four corners in the order the touching tests take them: top left,
// bottom left, top right, bottom right.
void Corners(const qeRect& r, qePoint corners[4]) {
  corners[0] = r.GetTopLeft();
  corners[1] = r.GetBottomLeft();
  corners[2] = r.GetTopRight();
  corners[3] = r.GetBottomRight();
}

// Sides left, top, right, bottom.
void Sides(const qeRect& r, qeLine sides[4]) {
  const qePoint tl = r.GetTopLeft(), bl = r.GetBottomLeft(), tr = r.GetTopRight(),
                br = r.GetBottomRight();
  sides[0] = qeLine(tl, bl);
  sides[1] = qeLine(tl, tr);
  sides[2] = qeLine(tr, br);
  sides[3] = qeLine(bl, br);
}

qeRect BoxOf(const qeContainerVector<qePoint>& points, int32_t count) {
  // The extremes start reversed so that the first point replaces all four.
  double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
  for (int32_t i = 0; i < count; ++i) {
    const qePoint& p = points.GetAt(i);
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  return qeRect(minX, minY, maxX, maxY);
}

// Lets callers pass any count: a negative one becomes 0, and 10 for a list of 6 points becomes 6.
int32_t Clamp(int32_t count, const qeContainerVector<qePoint>& points) {
  return std::clamp(count, 0, points.GetCount());
}

}  // namespace

bool qeIsPointInRect(const qePoint& point, const qeRect& rect) {
  return !(qeIsLess(point.x, rect.GetMinX()) || qeIsGreater(point.x, rect.GetMaxX()) ||
           qeIsLess(point.y, rect.GetMinY()) || qeIsGreater(point.y, rect.GetMaxY()));
}

// Two opposite corners are enough, since both rectangles are parallel to the axes.
bool qeIsRectInRect(const qeRect& a, const qeRect& b) {
  return qeIsPointInRect(a.GetTopLeft(), b) && qeIsPointInRect(a.GetBottomRight(), b);
}

// Looks for a gap on either axis; rectangles that only share a border have none and count as
// overlapping.
bool qeIsRectOverlapping(const qeRect& a, const qeRect& b) {
  if (qeIsGreater(b.GetMinX(), a.GetMaxX()) || qeIsLess(b.GetMaxX(), a.GetMinX())) return false;
  if (qeIsGreater(b.GetMinY(), a.GetMaxY()) || qeIsLess(b.GetMaxY(), a.GetMinY())) return false;
  return true;
}

bool qeIsPointOnSegment(const qePoint& point, const qeLine& segment) {
  const qePoint& s = segment.start;
  const qePoint& e = segment.end;
  const auto within = [](double v, double a, double b) {
    return !qeIsLess(v, std::min(a, b)) && !qeIsGreater(v, std::max(a, b));
  };
  // Steep and level segments go first, because a vertical one has no single y at a given x. A
  // segment without length ends here too and matches only points near it.
  if (Near(s.x, e.x)) return Near(point.x, s.x) && within(point.y, s.y, e.y);
  if (Near(s.y, e.y)) return Near(point.y, s.y) && within(point.x, s.x, e.x);
  // The deviation is measured along y, not at right angles to the segment, so a steep segment
  // allows less sideways offset than a flat one.
  if (!Near(point.y, segment.GetYAtX(point.x))) return false;
  return within(point.y, s.y, e.y);
}

// Walks the edges from node to node and adds no closing edge, so the list has to repeat its first
// vertex at the end to form a closed outline. Only x and y are used: the edges are taken as
// straight.
bool qeIsPointInVertexList(const qePoint& point, const qeVertexList& vertices) {
  const Node* head = vertices.GetHead();
  if (head == nullptr) return false;
  const double x = point.x, y = point.y;
  bool inside = false;
  double xa = head->value.x, ya = head->value.y;
  for (const Node* n = head->next; n != nullptr; n = n->next) {
    const double xb = n->value.x, yb = n->value.y;
    // An end exactly at y counts as above, so a ray through a vertex where the outline goes on
    // upwards crosses one of the two edges, not both. The first test also rules out ya == yb
    // before the division.
    if ((y < ya) != (y < yb) && x < (y - ya) * (xb - xa) / (yb - ya) + xa) inside = !inside;
    xa = xb;
    ya = yb;
  }
  return inside;
}

bool qeIsPointInPointList(const qePoint& point, const qeContainerVector<qePoint>& points,
                          double margin, int32_t count) {
  count = Clamp(count, points);
  if (count <= 0) return false;
  const double x = point.x, y = point.y;
  // The sign of the margin says which way the outline moves: positive widens it, negative narrows
  // it. One smaller than the tolerance is ignored.
  const bool useMargin = std::fabs(margin) >= QE_TOLERANCE;
  bool inside = false;
  // The items are one array; count is within it, so index it directly.
  const qePoint* items = &points.GetAt(0);
  // Starting from the last point closes the ring. A ring that repeats its first point only gains
  // an edge without length, which no ray crosses.
  const qePoint* previous = items + count - 1;
  for (int32_t i = 0; i < count; ++i) {
    const qePoint& current = items[i];
    if (useMargin) {
      const double d = DistanceToSegment(x, y, *previous, current);
      const double m = std::fabs(margin);
      // Being near any edge settles the answer at once: with margin 0.5 a point 0.3 outside an
      // edge is in, with margin -0.5 a point 0.3 inside it is out.
      if (m > d || Near(d, m)) return margin > 0;
    }
    if ((y < current.y) != (y < previous->y) &&
        x < (previous->x - current.x) * (y - current.y) / (previous->y - current.y) + current.x)
      inside = !inside;
    previous = &current;
  }
  return inside;
}

void qePointListIndex::Build(const qeContainerVector<qePoint>& points, int32_t count) {
  // Cleared before any return, so an empty or level ring leaves m_bands at 0 and Contains answers
  // false.
  m_first.clear();
  m_edges.clear();
  m_bands = 0;
  m_unbounded = false;
  m_items = nullptr;
  m_count = 0;
  count = Clamp(count, points);
  if (count <= 0) return;
  const qePoint* items = &points.GetAt(0);
  m_items = items;
  m_count = count;
  double minY = items[0].y, maxY = items[0].y;
  bool finite = true;
  for (int32_t i = 0; i < count; ++i) {
    minY = std::min(minY, items[i].y);
    maxY = std::max(maxY, items[i].y);
    finite = finite && std::isfinite(items[i].y);
  }
  // A point crosses an edge only from its lower end up to, not including,
  // its upper one: outside [minY, maxY) there is nothing to count.
  if (finite && !(minY < maxY)) return;
  m_minY = minY;
  m_maxY = maxY;
  // About four edges a band on a ring whose edges are spread evenly. A
  // ring with a y that is not a finite number, or too tall to divide, keeps
  // every edge in one band that every point walks, as the plain test does.
  m_bands = std::clamp(count / 4, 1, 4096);
  // Bands per unit of y: 400 points over a height of 50 give 100 bands, 2 per unit, so a point 7.3
  // above minY falls in band 14.
  m_perBand = m_bands / (maxY - minY);
  m_unbounded = !finite || !std::isfinite(m_perBand) || !std::isfinite(maxY - minY);
  if (m_unbounded) {
    m_bands = 1;
    m_perBand = 0;
  }
  // Two passes over the edges: the number in each band, then the edges. An
  // edge is filed in every band it spans: where tall edges would fill the
  // bands many times over (a comb of long teeth), fewer, taller bands.
  const auto eachEdge = [this, items, count](auto&& file) {
    // Edge i runs from point i - 1 to point i, and edge 0 comes from the last point. Contains
    // finds the ends of an edge from its number by the same rule.
    const qePoint* previous = items + count - 1;
    for (int32_t i = 0; i < count; ++i) {
      const qePoint& current = items[i];
      // A level edge is never crossed (both ends on the same side of any y).
      if (current.y != previous->y)
        file(i, XBand(std::min(current.y, previous->y)), XBand(std::max(current.y, previous->y)));
      previous = &current;
    }
  };
  // Counts, and starts over with a quarter of the bands while the edges take more than eight
  // entries each on average. If 4,000 edges all span the full height, 1,000 bands shrink to 250,
  // 62, 15 and then 3, where 12,000 entries are within the limit of 32,000.
  for (;;) {
    m_first.assign(static_cast<size_t>(m_bands) + 1, 0);
    int64_t filed = 0;
    eachEdge([this, &filed](int32_t, int32_t from, int32_t to) {
      // Counted one place further on, so that the running sum below turns the counts into start
      // offsets.
      for (int32_t b = from; b <= to; ++b) ++m_first[static_cast<size_t>(b) + 1];
      filed += to - from + 1;
    });
    if (m_bands == 1 || filed <= int64_t{8} * count) break;
    m_bands = std::max(1, m_bands / 4);
    // Has to follow m_bands, since XBand files the edges by this scale in the next round and in
    // the second pass.
    m_perBand = m_bands / (maxY - minY);
  }
  // Afterwards band b owns the entries from m_first[b] up to, not including, m_first[b + 1]:
  // counts of 2, 0 and 3 become 0, 2, 2, 5.
  for (int32_t b = 0; b < m_bands; ++b) m_first[static_cast<size_t>(b) + 1] += m_first[static_cast<size_t>(b)];
  m_edges.resize(static_cast<size_t>(m_first[static_cast<size_t>(m_bands)]));
  // The next free place of each band. It is a copy because m_first must keep the starts for
  // Contains.
  std::vector<int32_t> next(m_first.begin(), m_first.end() - 1);
  eachEdge([this, &next](int32_t i, int32_t from, int32_t to) {
    for (int32_t b = from; b <= to; ++b) m_edges[static_cast<size_t>(next[static_cast<size_t>(b)]++)] = i;
  });
}

// Rounding keeps the band of a larger y no lower: a y between an edge's
// ends falls in a band the edge was filed in.
int32_t qePointListIndex::XBand(double y) const {
  if (m_unbounded) return 0;
  const double at = (y - m_minY) * m_perBand;
  // Written as a negation so that NaN also goes to band 0 and never reaches the integer cast.
  if (!(at > 0)) return 0;
  // maxY itself computes to about m_bands, one past the end, and belongs to the last band.
  if (at >= m_bands) return m_bands - 1;
  return static_cast<int32_t>(at);
}

// Gives the answer of qeIsPointInPointList with margin 0, but walks only the edges filed in the
// band of the point's y.
bool qePointListIndex::Contains(const qePoint& point) const {
  const double x = point.x, y = point.y;
  // The range is half open like the crossing rule. A y that is NaN fails it as well, unless the
  // ring is kept in a single unbounded band.
  if (m_bands == 0 || (!m_unbounded && !(y >= m_minY && y < m_maxY))) return false;
  const int32_t band = XBand(y);
  bool inside = false;
  const int32_t* edge = m_edges.data() + m_first[static_cast<size_t>(band)];
  const int32_t* end = m_edges.data() + m_first[static_cast<size_t>(band) + 1];
  // An edge is filed at most once per band, so none is counted twice here.
  for (; edge != end; ++edge) {
    const qePoint& current = m_items[*edge];
    const qePoint& previous = m_items[*edge == 0 ? m_count - 1 : *edge - 1];
    if ((y < current.y) != (y < previous.y) &&
        x < (previous.x - current.x) * (y - current.y) / (previous.y - current.y) + current.x)
      inside = !inside;
  }
  return inside;
}

bool qeIsPointInPolygon(const qePoint& point, const qePolygon& polygon,
                        qeContainerVector<qePoint>* scratch) {
  // Without a scratch list the arcs are not flattened and the vertices are joined by straight
  // lines.
  if (scratch == nullptr) return qeIsPointInVertexList(point, polygon.GetVertices());
  int32_t count = 0;
  polygon.FlattenArcs(180, scratch, count);
  // The count from FlattenArcs goes along, so only the points it reported are tested.
  return qeIsPointInPointList(point, *scratch, 0, count);
}

bool qeSegmentsIntersect(const qeLine& p, const qeLine& q) {
  const double dpx = p.end.x - p.start.x, dpy = p.end.y - p.start.y;
  const double dqx = q.end.x - q.start.x, dqy = q.end.y - q.start.y;
  const double d = dqx * dpy - dqy * dpx;
  // Parallel segments report no crossing, even when they lie on top of each other.
  if (d == 0) return false;
  const double ax = q.end.x - p.end.x, ay = q.end.y - p.end.y;
  // a / d and b / d are the places of the crossing on p and q, measured back from their ends. For
  // p (0, 0)-(4, 0) and q (1, -1)-(1, 3), d is -16 and both a and b are -12: three quarters back
  // from either end, at (1, 0).
  const double a = ax * dqy - ay * dqx;
  const double b = ax * dpy - ay * dpx;
  // Compares with d instead of dividing by it, so the limits turn round when d is negative.
  // Segments that only touch at an end count as crossing.
  if (d > 0) return a >= 0 && a <= d && b >= 0 && b <= d;
  return a <= 0 && a >= d && b <= 0 && b >= d;
}

// Clips the segment against the border lines; what is left lies in the rectangle if both codes
// reach 0. With a rectangle of 0 .. 10 on both axes, (-5, 5)-(5, 15) first has its start moved to
// (0, 10), then its end to the same corner, and counts as touching.
bool qeLineIntersectsRect(const qeLine& segment, const qeRect& rect) {
  double x1 = segment.start.x, y1 = segment.start.y, x2 = segment.end.x, y2 = segment.end.y;
  int c1 = OutCode(x1, y1, rect, true), c2 = OutCode(x2, y2, rect, true);
  // Each step moves one end onto a border line, so a few steps settle it;
  // the bound only guards against values that are not numbers.
  for (int step = 0; (c1 != 0 || c2 != 0) && step < 16; ++step) {
    // Both ends lie beyond the same border, so nothing between them can reach the rectangle. This
    // also protects the divisions below: the other end is not beyond the border in question, so
    // the two ends differ on that axis.
    if ((c1 & c2) != 0) return false;
    const bool moveStart = c1 != 0;
    const int code = moveStart ? c1 : c2;
    double x, y;
    if (code & 3) {
      x = (code & 1) ? rect.GetMinX() : rect.GetMaxX();
      y = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
    } else {
      y = (code & 4) ? rect.GetMinY() : rect.GetMaxY();
      x = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
    }
    if (moveStart) {
      x1 = x;
      y1 = y;
      c1 = OutCode(x1, y1, rect, true);
    } else {
      x2 = x;
      y2 = y;
      c2 = OutCode(x2, y2, rect, true);
    }
  }
  return c1 == 0 && c2 == 0;
}

bool qeIsSegmentOutsideRect(qeRect rect, double x1, double y1, double x2, double y2) {
  const int c1 = OutCode(x1, y1, rect, false), c2 = OutCode(x2, y2, rect, false);
  // The exact codes settle the plain cases cheaply: both ends within, or both beyond one border.
  // Only the rest needs clipping.
  if (c1 == 0 && c2 == 0) return false;
  if ((c1 & c2) != 0) return true;
  return !qeLineIntersectsRect(qeLine(x1, y1, x2, y2), rect);
}

bool qeIsPointListOutsideRect(const qeContainerVector<qePoint>& points, int32_t count, qeRect rect) {
  count = Clamp(count, points);
  // Treats the points as an open chain without a segment from last to first. Fewer than two points
  // have no segment, so the result is true.
  for (int32_t i = 0; i + 1 < count; ++i) {
    const qePoint& a = points.GetAt(i);
    const qePoint& b = points.GetAt(i + 1);
    if (!qeIsSegmentOutsideRect(rect, a.x, a.y, b.x, b.y)) return false;
  }
  return true;
}

bool qeIsLineCrossingVertexList(const qeLine& segment, const qeVertexList& vertices) {
  for (const Node* n = vertices.GetHead(); n != nullptr && n->next != nullptr; n = n->next)
    if (qeSegmentsIntersect(qeLine(n->value, n->next->value), segment)) return true;
  return false;
}

bool qeIsLineCrossingPointList(const qeLine& segment, const qeContainerVector<qePoint>& points,
                               int32_t count) {
  count = Clamp(count, points);
  // previous starts at the last point and then trails i by one, so the closing edge is tested too,
  // unlike in the vertex list form.
  for (int32_t i = 0, previous = count - 1; i < count; previous = i++)
    if (qeSegmentsIntersect(qeLine(points.GetAt(i), points.GetAt(previous)), segment)) return true;
  return false;
}

bool qeIsRectTouchingVertexList(const qeRect& rect, const qeVertexList& vertices) {
  // Three ways to touch, tested in turn: a vertex in the rectangle, a corner in the outline, and a
  // side crossing an edge.
  for (const Node* n = vertices.GetHead(); n != nullptr; n = n->next)
    if (qeIsPointInRect(n->value, rect)) return true;
  qePoint corners[4];
  Corners(rect, corners);
  // Catches a rectangle that lies wholly inside the outline, where no vertex is in it and no edge
  // crosses it.
  for (const qePoint& c : corners)
    if (qeIsPointInVertexList(c, vertices)) return true;
  qeLine sides[4];
  Sides(rect, sides);
  // Catches shapes that cross like a plus sign, where neither holds a corner of the other.
  for (const qeLine& s : sides)
    if (qeIsLineCrossingVertexList(s, vertices)) return true;
  return false;
}

bool qeIsRectTouchingPointList(const qeRect& rect, const qeContainerVector<qePoint>& points,
                               int32_t count) {
  count = Clamp(count, points);
  for (int32_t i = 0; i < count; ++i)
    if (qeIsPointInRect(points.GetAt(i), rect)) return true;
  qePoint corners[4];
  Corners(rect, corners);
  for (const qePoint& c : corners)
    if (qeIsPointInPointList(c, points, 0, count)) return true;
  qeLine sides[4];
  Sides(rect, sides);
  for (const qeLine& s : sides)
    if (qeIsLineCrossingPointList(s, points, count)) return true;
  return false;
}

bool qeArePointListsOverlapping(const qeContainerVector<qePoint>& a, int32_t countA,
                                const qeContainerVector<qePoint>& b, int32_t countB) {
  countA = Clamp(countA, a);
  countB = Clamp(countB, b);
  // The boxes are a cheap first check before the walk round a whole ring.
  const qeRect boxA = BoxOf(a, countA), boxB = BoxOf(b, countB);
  // Both directions are needed: if one ring lies wholly inside the other, only the points of the
  // inner one are found.
  for (int32_t i = 0; i < countB; ++i)
    if (qeIsPointInRect(b.GetAt(i), boxA) && qeIsPointInPointList(b.GetAt(i), a, 0, countA)) return true;
  for (int32_t i = 0; i < countA; ++i)
    if (qeIsPointInRect(a.GetAt(i), boxB) && qeIsPointInPointList(a.GetAt(i), b, 0, countB)) return true;
  // Here both lists are open chains, while the containment tests above close them. A side from
  // last to first is compared only if the list repeats its first point.
  for (int32_t i = 0; i + 1 < countA; ++i) {
    const qeLine sa(a.GetAt(i), a.GetAt(i + 1));
    const qeRect boxSa(sa.start.x, sa.start.y, sa.end.x, sa.end.y);
    if (!qeIsRectOverlapping(boxSa, boxB)) continue;
    for (int32_t j = 0; j + 1 < countB; ++j) {
      const qeLine sb(b.GetAt(j), b.GetAt(j + 1));
      if (!qeIsRectOverlapping(qeRect(sb.start.x, sb.start.y, sb.end.x, sb.end.y), boxSa)) continue;
      qePoint first, second;
      if (sa.Intersect(sb, first, second) != 0) return true;
    }
  }
  return false;
}

namespace {

// Points a run covers: its segments are those from each of its points to
// the next, so a run's box also holds the first point of the run after.
constexpr int32_t kRunPoints = 16;

}  // namespace

// Prepares one ring for many calls of Overlaps. An index passed as inside must have been built
// over the same points and count, and must outlive this object's use, as only its address is kept.
void qePointListOverlap::Build(const qeContainerVector<qePoint>& ring, int32_t count,
                               const qePointListIndex* inside) {
  m_ring = &ring;
  m_count = Clamp(count, ring);
  m_runs.clear();
  m_largest = 0;
  // A ring with fewer than two points or a coordinate that is not finite gets no boxes; Overlaps
  // then takes the plain comparison.
  m_plain = m_count < 2;
  for (int32_t i = 0; !m_plain && i < m_count; ++i) {
    const qePoint& p = ring.GetAt(i);
    m_plain = !std::isfinite(p.x) || !std::isfinite(p.y);
  }
  if (m_plain) return;
  m_box = BoxOf(ring, m_count);
  if (inside != nullptr) {
    m_pInside = inside;
  } else {
    m_inside.Build(ring, m_count);
    m_pInside = &m_inside;
  }
  const qePoint* items = &ring.GetAt(0);
  for (int32_t start = 0; start < m_count; start += kRunPoints) {
    // The end is included here, so neighbouring runs share a point: 40 points give the runs 0 to
    // 16, 16 to 32 and 32 to 39.
    const int32_t end = std::min(start + kRunPoints, m_count - 1);
    Run run{items[start].x, items[start].y, items[start].x, items[start].y};
    for (int32_t i = start + 1; i <= end; ++i) {
      run.minX = std::min(run.minX, items[i].x);
      run.minY = std::min(run.minY, items[i].y);
      run.maxX = std::max(run.maxX, items[i].x);
      run.maxY = std::max(run.maxY, items[i].y);
    }
    // The largest coordinate is kept because rounding errors grow with it; Overlaps scales its
    // margin by it.
    m_largest = std::max({m_largest, std::fabs(run.minX), std::fabs(run.minY), std::fabs(run.maxX),
                          std::fabs(run.maxY)});
    m_runs.push_back(run);
  }
}

// Answers as qeArePointListsOverlapping does with the ring as first list, but skips the runs that
// lie away from the chain. Before the first Build it returns false.
bool qePointListOverlap::Overlaps(const qeContainerVector<qePoint>& chain, int32_t count) const {
  if (m_ring == nullptr) return false;
  count = Clamp(count, chain);
  bool plain = m_plain || count == 0;
  double largest = m_largest;
  for (int32_t i = 0; !plain && i < count; ++i) {
    const qePoint& p = chain.GetAt(i);
    plain = !std::isfinite(p.x) || !std::isfinite(p.y);
    largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
  }
  if (plain) return qeArePointListsOverlapping(*m_ring, m_count, chain, count);
  const qeContainerVector<qePoint>& a = *m_ring;
  const qeContainerVector<qePoint>& b = chain;
  const qeRect boxB = BoxOf(b, count);
  // The chain's points in the ring.
  for (int32_t i = 0; i < count; ++i)
    if (qeIsPointInRect(b.GetAt(i), m_box) && m_pInside->Contains(b.GetAt(i))) return true;
  // The ring's points in the chain and the segments that cross: only runs
  // within the tolerance of the chain's box can hold one. The margin is
  // twice the tolerance and more than any rounding of the box tests.
  const double margin = 2 * QE_TOLERANCE + 1e-9 * (1 + largest);
  // With coordinates up to 1,000,000 the rounding share of the margin is about 0.001.
  const double x1 = boxB.GetMinX() - margin, x2 = boxB.GetMaxX() + margin;
  const double y1 = boxB.GetMinY() - margin, y2 = boxB.GetMaxY() + margin;
  for (size_t r = 0; r < m_runs.size(); ++r) {
    const Run& run = m_runs[r];
    // The run's box holds its points and its segments, so one gap on either axis rules out both
    // tests below.
    if (run.maxX < x1 || run.minX > x2 || run.maxY < y1 || run.minY > y2) continue;
    const auto start = static_cast<int32_t>(r) * kRunPoints;
    // Exclusive, unlike the end in Build, so a point shared by two runs is tested once.
    const int32_t end = std::min(start + kRunPoints, m_count);
    for (int32_t i = start; i < end; ++i)
      if (qeIsPointInRect(a.GetAt(i), boxB) && qeIsPointInPointList(a.GetAt(i), b, 0, count)) return true;
    // The last segment of a run leads to the first point of the next, which is why Build put that
    // point in the box.
    for (int32_t i = start; i < end && i + 1 < m_count; ++i) {
      const qeLine sa(a.GetAt(i), a.GetAt(i + 1));
      const qeRect boxSa(sa.start.x, sa.start.y, sa.end.x, sa.end.y);
      if (!qeIsRectOverlapping(boxSa, boxB)) continue;
      for (int32_t j = 0; j + 1 < count; ++j) {
        const qeLine sb(b.GetAt(j), b.GetAt(j + 1));
        if (!qeIsRectOverlapping(qeRect(sb.start.x, sb.start.y, sb.end.x, sb.end.y), boxSa)) continue;
        qePoint first, second;
        if (sa.Intersect(sb, first, second) != 0) return true;
      }
    }
  }
  return false;
}

// Treats both as infinite lines, so the meeting point may lie beyond the given ends. For p (0,
// 0)-(2, 0) and q (5, 1)-(5, 2), d is 2 and ua is 2.5, which gives (5, 0).
bool qeIntersectLines(const qeLine& p, const qeLine& q, qePoint& at) {
  const double pdx = p.end.x - p.start.x, pdy = p.end.y - p.start.y;
  const double qdx = q.end.x - q.start.x, qdy = q.end.y - q.start.y;
  const double d = qdy * pdx - qdx * pdy;
  // A cross product this small is taken as parallel, which also keeps the divisions below from
  // blowing up.
  if (std::fabs(d) < 9e-11) return false;
  const double sx = p.start.x - q.start.x, sy = p.start.y - q.start.y;
  const double ua = (sy * qdx - sx * qdy) / d;
  const double ub = (sy * pdx - sx * pdy) / d;
  // ua and ub both near 0 put the meeting point at the start of both lines; this is reported as
  // false and leaves at unchanged.
  if (std::fabs(ua) < QE_TOLERANCE && std::fabs(ub) < QE_TOLERANCE) return false;
  at = qePoint(p.start.x + ua * pdx, p.start.y + ua * pdy, 0, 0);
  return true;
}

qePoint* qeIntersectLines(const qeLine& p, const qeLine& q) {
  qePoint at;
  return qeIntersectLines(p, q, at) ? new qePoint(at) : nullptr;
}

// Finds where the carrying lines meet from slope and offset, then checks the segments. A vertical
// line has no slope, so its x is put into the equation of the other line.
qeLine* qeIntersectSegments(const qeLine& p, const qeLine& q) {
  double x, y;
  if (p.IsVertical()) {
    x = p.start.x;
    const double m = q.GetSlope();
    y = m * x + (q.start.y - m * q.start.x);
  } else if (q.IsVertical()) {
    x = q.start.x;
    const double m = p.GetSlope();
    y = m * x + (p.start.y - m * p.start.x);
  } else {
    const double mp = p.GetSlope(), mq = q.GetSlope();
    const double bp = p.start.y - mp * p.start.x, bq = q.start.y - mq * q.start.x;
    // Sets mp x + bp equal to mq x + bq: for (0, 0)-(4, 4) and (0, 4)-(4, 0) this is (0 - 4) / (-1
    // - 1) = 2, so they meet at (2, 2).
    x = (bp - bq) / (mq - mp);
    y = mp * x + bp;
  }
  const qePoint at(x, y, 0, 0);
  if (!qeIsPointOnSegment(at, p) || !qeIsPointOnSegment(at, q)) return nullptr;
  // The point is returned as a line of length zero, the same form qeGetCollinearOverlap uses for a
  // single touching point.
  return new qeLine(at, at);
}

// Collects the ends of either segment that lie on the other. For (0, 0)-(10, 0) and (4, 0)-(15, 0)
// these are the end of p and the start of q, so the piece runs from (10, 0) to (4, 0).
qeLine* qeGetCollinearOverlap(const qeLine& p, const qeLine& q) {
  const qePoint* candidates[4] = {&p.start, &p.end, &q.start, &q.end};
  const bool on[4] = {qeIsPointOnSegment(p.start, q), qeIsPointOnSegment(p.end, q),
                      qeIsPointOnSegment(q.start, p), qeIsPointOnSegment(q.end, p)};
  // All four ends lie on the other segment when both cover the same stretch; the result then takes
  // the direction of p.
  if (on[0] && on[1] && on[2] && on[3]) return new qeLine(p.start, p.end);
  const qePoint* ends[2] = {nullptr, nullptr};
  int found = 0;
  for (int i = 0; i < 4 && found < 2; ++i)
    if (on[i]) ends[found++] = candidates[i];
  if (found == 0) return nullptr;
  // A single touching point is a piece of length zero: both ends are set.
  return new qeLine(*ends[0], found == 2 ? *ends[1] : *ends[0]);
}

}  // namespace qeLibrary
