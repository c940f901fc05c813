/*
 * Measures, moves and intersects segments, working directly from the two end points with nothing
 * cached, so a changed end takes effect at once. The slope feeds the line equation and the
 * perpendicular, and the direction angle feeds the shift. Intersection solves for a parameter
 * along each segment and turns it into a point; parallel segments on one line go to a separate
 * overlap step that relies on the caller having checked this.
 */
#include "geometry/qeLine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/qeRect.h"

namespace qeLibrary {

namespace {

constexpr double kRadToDeg = 57.29577951308232;

// The point at parameter t along line, z interpolated, r = 0.
qePoint At(const qeLine& line, double t) {
  return qePoint(line.start.x + t * (line.end.x - line.start.x),
                 line.start.y + t * (line.end.y - line.start.y),
                 line.start.z + t * (line.end.z - line.start.z), 0);
}

// Parallel segments that lie on one line: their common piece.
int OverlapCollinear(const qeLine& a, const qeLine& b, qePoint& first, qePoint& second) {
  const double ax = a.end.x - a.start.x, ay = a.end.y - a.start.y;
  const double bx = b.end.x - b.start.x, by = b.end.y - b.start.y;
  const bool aPoint = ax == 0 && ay == 0;
  const bool bPoint = bx == 0 && by == 0;
  if (aPoint && bPoint) {
    // IsNear compares z and r too, so two points with the same x and y but different z do not
    // meet.
    if (!a.start.IsNear(QE_TOLERANCE, b.start)) return 0;
    first = a.start;
    return 1;
  }
  if (aPoint || bPoint) {
    const qePoint& p = aPoint ? a.start : b.start;
    const qeLine& seg = aPoint ? b : a;
    // The point is known to lie on the segment's line, so one coordinate settles it; a vertical
    // segment has no extent in x and needs y.
    const bool vertical = seg.start.x == seg.end.x;
    const double v = vertical ? p.y : p.x;
    const double lo = vertical ? std::min(seg.start.y, seg.end.y) : std::min(seg.start.x, seg.end.x);
    const double hi = vertical ? std::max(seg.start.y, seg.end.y) : std::max(seg.start.x, seg.end.x);
    if (v < lo || v > hi) return 0;
    first = p;
    return 1;
  }
  // Parameters of a's ends along b.
  double t0, t1;
  // b is not a point here, so by is non-zero whenever bx is 0. For b from (0,0) to (10,0) and a
  // from (4,0) to (14,0), t0 = 0.4 and t1 = 1.4, clamped to 0.4..1: the piece runs from (4,0) to
  // (10,0).
  if (bx != 0) {
    t0 = (a.start.x - b.start.x) / bx;
    t1 = (a.end.x - b.start.x) / bx;
  } else {
    t0 = (a.start.y - b.start.y) / by;
    t1 = (a.end.y - b.start.y) / by;
  }
  double lo = std::min(t0, t1), hi = std::max(t0, t1);
  if (lo > 1 || hi < 0) return 0;
  lo = std::max(lo, 0.0);
  hi = std::min(hi, 1.0);
  first = At(b, lo);
  // Clamping leaves a single value when the segments only touch end to end; second is then not
  // written.
  if (lo == hi) return 1;
  second = At(b, hi);
  return 2;
}

}  // namespace

void qeLine::Set(double x1, double y1, double x2, double y2) {
  SetStart(x1, y1);
  SetEnd(x2, y2);
}

void qeLine::SetStart(double x, double y) {
  start.x = x;
  start.y = y;
}

void qeLine::SetEnd(double x, double y) {
  end.x = x;
  end.y = y;
}

double qeLine::GetSlope() const {
  const double dx = end.x - start.x;
  if (dx == 0) return std::numeric_limits<double>::infinity();
  return (end.y - start.y) / dx;
}

// The line must not be vertical: an infinite slope leaves no finite y.
double qeLine::GetYAtX(double x) const {
  const double m = GetSlope();
  return start.y - start.x * m + m * x;
}

double qeLine::GetAngle(int code) const {
  const double a = std::atan2(end.y - start.y, end.x - start.x);
  return code == QE_ANGLE_DEGREE ? a * kRadToDeg : a;
}

qePoint qeLine::GetMidPoint() const {
  return qePoint((start.x + end.x) * 0.5, (start.y + end.y) * 0.5);
}

bool qeLine::IsHorizontal() const { return std::fabs(start.y - end.y) < QE_TOLERANCE; }
bool qeLine::IsVertical() const { return std::fabs(start.x - end.x) < QE_TOLERANCE; }

double qeLine::GetDistanceToPoint(double x, double y, bool segment) const {
  return qeDistanceToSegment(x, y, start, end, segment);
}

qeLine* qeLine::GetPerpendicularBisector() const {
  const qePoint m = GetMidPoint();
  qeLine* line = new qeLine(m, m);
  // Both axis cases come first so that the slope below is neither 0 nor infinite. For (0,0) to
  // (4,2) the midpoint is (2,1), the slope 0.5, and the new end (4, 1 + 2 * -2) = (4,-3).
  if (IsHorizontal())
    line->SetEnd(m.x, end.y + 1);
  else if (IsVertical())
    line->SetEnd(end.x + 1, m.y);
  else
    line->SetEnd(end.x, m.y + (end.x - m.x) * (-1 / GetSlope()));
  return line;
}

void qeLine::Shift(double distance, double angle) {
  const double g = GetAngle(QE_ANGLE_DEGREE) + angle;
  // Both offsets are computed before an end moves, because the angle is read from the ends.
  // Shifting (0,0)-(10,0) by 2 at 90 degrees gives (0,2)-(10,2).
  const double dx = distance * qeCosDeg(g), dy = distance * qeSinDeg(g);
  start.x += dx;
  start.y += dy;
  end.x += dx;
  end.y += dy;
}

int qeLine::Intersect(const qeLine& other, qePoint& first, qePoint& second) const {
  // Doubles throughout: coordinates in the basic unit reach 1e8, far beyond
  // what a float parameter can place to the tolerance.
  const double d1x = end.x - start.x, d1y = end.y - start.y;
  const double d2x = other.end.x - other.start.x, d2y = other.end.y - other.start.y;
  const double wx = start.x - other.start.x, wy = start.y - other.start.y;
  const double den = d2y * d1x - d2x * d1y;
  if (std::fabs(den) >= 1e-8) {
    // s runs along this segment and u along the other. For (0,0)-(10,0) and (5,-5)-(5,5), den =
    // 100 and s = u = 0.5, giving (5,0). Both ranges include their ends, so touching counts.
    const double s = (wy * d2x - wx * d2y) / den;
    const double u = (wy * d1x - wx * d1y) / den;
    if (s < 0 || s > 1 || u < 0 || u > 1) return 0;
    first = At(*this, s);
    return 1;
  }
  // Both products are needed: a segment that is a point has no direction and makes its own product
  // 0.
  if (wx * d1y - wy * d1x != 0 || wx * d2y - wy * d2x != 0) return 0;
  return OverlapCollinear(*this, other, first, second);
}

}  // namespace qeLibrary
