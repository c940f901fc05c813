/*
 * Compares points and judges the shape of short vertex chains. Equality and ordering share one
 * tolerance and take in z and r, while distances and turns use x and y alone. The two chain tests
 * complement each other: one accepts a vertex on a straight run without looking at direction, the
 * other detects a path that folds back.
 */
#include "geometry/qePoint.h"

#include <cmath>

#include "geometry/qeRect.h"

namespace qeLibrary {

namespace {

constexpr double kRadToDeg = 57.29577951308232;

// The comparison is strict, so a tolerance of 0 matches nothing, not even equal values.
bool Close(double a, double b, double tolerance) { return std::fabs(a - b) < tolerance; }

// -1, 0 or 1 for a < b, a == b, a > b within the tolerance.
int Compare(double a, double b) {
  if (qeIsLess(a, b)) return -1;
  if (qeIsGreater(a, b)) return 1;
  return 0;
}

}  // namespace

bool qePoint::operator==(const qePoint& o) const { return IsNear(QE_TOLERANCE, o); }

// The first coordinate that differs beyond the tolerance decides. For (1,5) and (1.000001,3) the x
// values count as equal, so y decides and the first is not less.
bool qePoint::operator<(const qePoint& o) const {
  if (int c = Compare(x, o.x)) return c < 0;
  if (int c = Compare(y, o.y)) return c < 0;
  if (int c = Compare(z, o.z)) return c < 0;
  return Compare(r, o.r) < 0;
}

// The result has z = r = 0, so an arc centre moved this way is no longer an arc.
qePoint operator+(const qePoint& p, double d) { return qePoint(p.x + d, p.y + d); }
qePoint operator-(const qePoint& p, double d) { return qePoint(p.x - d, p.y - d); }

void qePoint::SetClockwise(bool clockwise) { r = std::copysign(r, clockwise ? -1.0 : 1.0); }

double qePoint::GetDistance(const qePoint& o) const {
  const double dx = o.x - x, dy = o.y - y;
  return std::sqrt(dx * dx + dy * dy);
}

qeRect qePoint::GetCircleRect() const {
  const double a = std::fabs(r);
  return qeRect(x - a, y + a, x + a, y - a);
}

bool qePoint::IsNear(double tolerance, const qePoint& o) const {
  return Close(x, o.x, tolerance) && Close(y, o.y, tolerance) && Close(z, o.z, tolerance) &&
         Close(r, o.r, tolerance);
}

bool qePoint::IsLeftTurn(const qePoint& a, const qePoint& b) const {
  // The product is twice a triangle's area, so the tolerance applies to an area, not a distance.
  // For (0,0), a (1,0) and b (1,1) it is 1, a left turn.
  const double c = (a.x - x) * (b.y - y) - (b.x - x) * (a.y - y);
  return c > 0 && std::fabs(c) >= QE_TOLERANCE;
}

bool qePoint::IsRightTurn(const qePoint& a, const qePoint& b) const {
  const double c = (a.x - x) * (b.y - y) - (b.x - x) * (a.y - y);
  return c < 0 && std::fabs(c) >= QE_TOLERANCE;
}

bool qePoint::IsStraightBetween(double tolerance, const qePoint& previous,
                                const qePoint& next) const {
  if (IsNear(tolerance, previous)) return true;
  if (IsArc() || previous.IsArc() || next.IsArc()) return false;
  // Runs along an axis are settled before the slopes, where a vertical one would divide by zero.
  if (Close(x, previous.x, tolerance) && Close(next.x, x, tolerance)) return true;
  if (Close(y, previous.y, tolerance) && Close(next.y, y, tolerance)) return true;
  const double before = (y - previous.y) / (x - previous.x);
  const double after = (next.y - y) / (next.x - x);
  return std::fabs(before - after) < 0.01;
}

bool qePoint::IsSpikeBetween(double tolerance, const qePoint& previous,
                             const qePoint& next) const {
  if (previous.IsArc() || next.IsArc()) return true;
  const bool sameX = Close(previous.x, x, tolerance) && Close(next.x, x, tolerance);
  const bool sameY = Close(previous.y, y, tolerance) && Close(next.y, y, tolerance);
  if (sameX || sameY)
    return Close(previous.x, next.x, tolerance) && Close(previous.y, next.y, tolerance);
  const double toPrevious = (previous.y - y) / (previous.x - x);
  const double toNext = (next.y - y) / (next.x - x);
  if (std::fabs(toPrevious - toNext) < 0.01) {
    // Equal slopes fit both a straight run and a fold, so the directions seen from this vertex
    // decide. At (5,5) with previous (0,0), next (2,2) gives -135 degrees twice, a spike; next
    // (8,8) gives 45 against -135, none.
    const double a1 = std::atan2(previous.y - y, previous.x - x) * kRadToDeg;
    const double a2 = std::atan2(next.y - y, next.x - x) * kRadToDeg;
    return std::fabs(a1 - a2) < 0.05;
  }
  return false;
}

}  // namespace qeLibrary
