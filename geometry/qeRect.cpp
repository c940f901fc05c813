/*
 * Measures, picks points on and grows an axis-parallel box, and holds the point-to-segment
 * distance on which the box's edge distance is built. Reads go through the Min/Max accessors or
 * fabs wherever corner order would matter, because the stored corners may come in either order.
 * Merge and GetMerged test for the all-zero box before handing over to Extend, which has no such
 * test itself.
 */
#include "geometry/qeRect.h"

#include <algorithm>
#include <cmath>

namespace qeLibrary {

double qeDistanceToSegment(double x, double y, const qePoint& p1, const qePoint& p2,
                           bool segment) {
  const double dx = p2.x - p1.x, dy = p2.y - p1.y;
  double fx = p1.x, fy = p1.y;
  if (dx != 0 || dy != 0) {
    // t is the foot's position along p1-p2, 0 at p1 and 1 at p2; the test above keeps the divisor
    // from being zero for coinciding ends. For p1 (0, 0), p2 (10, 0) and the point (15, 3), t is
    // 1.5: the segment measures to p2, the infinite line gives 3.
    const double t = ((x - p1.x) * dx + (y - p1.y) * dy) / (dx * dx + dy * dy);
    if (segment && t < 0) {
      // foot stays at p1
    } else if (segment && t > 1) {
      fx = p2.x;
      fy = p2.y;
    } else {
      fx = p1.x + t * dx;
      fy = p1.y + t * dy;
    }
  }
  return std::sqrt((x - fx) * (x - fx) + (y - fy) * (y - fy));
}

double qeRect::GetWidth() const { return std::fabs(x2 - x1); }
double qeRect::GetHeight() const { return std::fabs(y2 - y1); }

qePoint qeRect::GetAnchorPoint(unsigned int code) const {
  // Starting from the centre lets each case set only the coordinates that leave it, and makes
  // unknown codes fall back to it.
  qePoint p = GetCenter();
  switch (code) {
    case 0x11: p.x = GetMinX(); p.y = GetMaxY(); break;
    case 0x12: p.y = GetMaxY(); break;
    case 0x14: p.x = GetMaxX(); p.y = GetMaxY(); break;
    case 0x21: p.x = GetMinX(); break;
    case 0x24: p.x = GetMaxX(); break;
    case 0x41: p.x = GetMinX(); p.y = GetMinY(); break;
    case 0x42: p.y = GetMinY(); break;
    case 0x44: p.x = GetMaxX(); p.y = GetMinY(); break;
    // Stored values from here on, so corner order shows. With x1 = 0, y1 = 10, x2 = 20, y2 = 0,
    // code 0x14 gives (20, 10) but 0x1400 gives (0, 0).
    case 0x1100: p.x = x1; p.y = y1; break;
    case 0x1200: p.x = x1; break;
    case 0x1400: p.x = x1; p.y = y2; break;
    case 0x2100: p.y = y1; break;
    case 0x2400: p.y = y2; break;
    case 0x4100: p.x = x2; p.y = y1; break;
    case 0x4200: p.x = x2; break;
    case 0x4400: p.x = x2; p.y = y2; break;
    default: break;
  }
  return p;
}

qeRect qeRect::GetMerged(const qeRect& o) const {
  if (IsEmpty()) return o;
  if (o.IsEmpty()) return *this;
  qeRect r(*this);
  r.Extend(o);
  return r;
}

double qeRect::GetEdgeDistance(double x, double y) const {
  // a and d are opposite corners; pairing each with b and c yields the four sides and no diagonal.
  // A point inside gets its distance to the nearest side, not 0.
  const qePoint a(x1, y1), b(x1, y2), c(x2, y1), d(x2, y2);
  double best = qeDistanceToSegment(x, y, a, b, true);
  best = std::min(best, qeDistanceToSegment(x, y, a, c, true));
  best = std::min(best, qeDistanceToSegment(x, y, d, b, true));
  return std::min(best, qeDistanceToSegment(x, y, d, c, true));
}

bool qeRect::IsInside(const qeRect& o) const {
  return qeIsGreaterOrEqual(GetMinX(), o.GetMinX()) && qeIsLessOrEqual(GetMaxX(), o.GetMaxX()) &&
         qeIsGreaterOrEqual(GetMinY(), o.GetMinY()) && qeIsLessOrEqual(GetMaxY(), o.GetMaxY());
}

void qeRect::Inflate(double dx, double dy, int mode) {
  if (mode == 1) {
    // Each side moves by the percentage, so 5 on a width of 200 adds 10 left and right and gives
    // 220.
    dx = dx * GetWidth() * 0.01;
    dy = dy * GetHeight() * 0.01;
  }
  const double left = GetMinX(), right = GetMaxX(), bottom = GetMinY(), top = GetMaxY();
  x1 = left - dx;
  x2 = right + dx;
  y1 = bottom - dy;
  y2 = top + dy;
}

void qeRect::Merge(const qeRect& o) {
  if (IsEmpty())
    *this = o;
  else if (!o.IsEmpty())
    Extend(o);
}

void qeRect::Extend(const qeRect& o) {
  // All four edges are computed before any is stored, since the accessors read the fields being
  // replaced.
  const double left = std::min(GetMinX(), o.GetMinX());
  const double bottom = std::min(GetMinY(), o.GetMinY());
  const double right = std::max(GetMaxX(), o.GetMaxX());
  const double top = std::max(GetMaxY(), o.GetMaxY());
  x1 = left;
  y1 = bottom;
  x2 = right;
  y2 = top;
}

void qeRect::IncludePoint(const qePoint& p) { IncludeBounds(p.x, p.y, p.x, p.y); }

// No empty test: a box still all zero counts as the origin, so including (5, 5) gives 0, 0 to 5,
// 5.
void qeRect::IncludeBounds(double left, double bottom, double right, double top) {
  const double nx1 = std::min(left, GetMinX());
  const double ny1 = std::min(bottom, GetMinY());
  const double nx2 = std::max(right, GetMaxX());
  const double ny2 = std::max(top, GetMaxY());
  x1 = nx1;
  y1 = ny1;
  x2 = nx2;
  y2 = ny2;
}

}  // namespace qeLibrary
