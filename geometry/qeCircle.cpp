/*
 * Solves three circle constructions in plain coordinates: tangent points from a point, crossings
 * with an infinite line, and crossings of two circles. The two line-based solutions move the
 * centre to the origin, solve there and shift the result back. Axis-parallel cases are split off
 * first, because the general formulas divide by a coordinate difference. A negative value under a
 * square root means that there is no real solution and gives false, with the output points
 * untouched.
 */
#include "geometry/qeCircle.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace qeLibrary {

namespace {

void SetXY(qePoint& p, double x, double y) {
  p.x = x;
  p.y = y;
}

}  // namespace

bool qeCircle::GetTangentPoints(qePoint& first, qePoint& second, double x, double y) const {
  const double u = x - center.x, v = y - center.y;
  const double R2 = radius * radius;
  if (std::fabs(u) < QE_TOLERANCE) {
    if (std::fabs(v) < QE_TOLERANCE) return false;
    // A touching point T, relative to the centre, meets both T·(u, v) = R² and |T| = R. With u
    // near 0 the first gives Y directly: for R = 3 and a point 5 above the centre, Y = 9 / 5 = 1.8
    // and h = 2.4.
    const double Y = R2 / v;
    const double h2 = R2 - Y * Y;
    if (h2 < 0) return false;
    const double h = std::sqrt(h2);
    SetXY(first, center.x + h, center.y + Y);
    SetXY(second, center.x - h, center.y + Y);
    return true;
  }
  if (std::fabs(v) < QE_TOLERANCE) {
    const double X = R2 / u;
    const double h2 = R2 - X * X;
    if (h2 < 0) return false;
    const double h = std::sqrt(h2);
    SetXY(first, center.x + X, center.y + h);
    SetXY(second, center.x + X, center.y - h);
    return true;
  }
  // (u^2 + v^2) Y^2 - 2 R^2 v Y + (R^4 - u^2 R^2) = 0
  const double a = u * u + v * v;
  const double b = -2 * R2 * v;
  const double c = R2 * R2 - u * u * R2;
  const double disc = b * b - 4 * a * c;
  if (disc < 0) return false;
  const double root = std::sqrt(disc);
  const double Y1 = (-b + root) / (2 * a), Y2 = (-b - root) / (2 * a);
  // X follows from u X + v Y = R²; the branch for u near 0 has already returned, so the division
  // holds.
  SetXY(first, center.x + (R2 - v * Y1) / u, center.y + Y1);
  SetXY(second, center.x + (R2 - v * Y2) / u, center.y + Y2);
  return true;
}

bool qeCircle::IntersectLine(const qeLine& line, qePoint& first, qePoint& second) const {
  const double ax = line.start.x - center.x, ay = line.start.y - center.y;
  const double bx = line.end.x - center.x, by = line.end.y - center.y;
  const double R2 = radius * radius;
  const bool vertical = std::fabs(ax - bx) < QE_TOLERANCE;
  const bool horizontal = std::fabs(ay - by) < QE_TOLERANCE;
  if (vertical && horizontal) return false;
  // The swap below needs a strictly shorter distance, so on equal distances p stays first: the
  // upper point, the right one, or for a sloped line the left one.
  qePoint p, q;  // in the order that wins a tie
  if (vertical) {
    const double d = R2 - ax * ax;
    if (d < 0) return false;
    const double h = std::sqrt(d);
    p = qePoint(ax, h);
    q = qePoint(ax, -h);
  } else if (horizontal) {
    const double d = R2 - ay * ay;
    if (d < 0) return false;
    const double h = std::sqrt(d);
    p = qePoint(h, ay);
    q = qePoint(-h, ay);
  } else {
    const double m = (by - ay) / (bx - ax);
    const double k = ay - m * ax;
    const double a = m * m + 1, b = 2 * k * m, c = k * k - R2;
    const double disc = b * b - 4 * a * c;
    if (disc < 0) return false;
    const double root = std::sqrt(disc);
    const double xm = (-b - root) / (2 * a), xp = (-b + root) / (2 * a);
    p = qePoint(xm, m * xm + k);
    q = qePoint(xp, m * xp + k);
  }
  const qePoint a(ax, ay);
  if (a.GetDistance(q) < a.GetDistance(p)) std::swap(p, q);
  first = qePoint(p.x + center.x, p.y + center.y);
  second = qePoint(q.x + center.x, q.y + center.y);
  return true;
}

bool qeCircle::IntersectCircle(const qeCircle& other, qePoint& first, qePoint& second) const {
  // The larger circle is the base, so swapping the two circles keeps the order of the points
  // unless the radii are equal.
  const bool thisLarger = radius >= other.radius;
  const qePoint& C = thisLarger ? center : other.center;
  const qePoint& c = thisLarger ? other.center : center;
  const double R = thisLarger ? radius : other.radius;
  const double r = thisLarger ? other.radius : radius;
  const double d = C.GetDistance(c);
  if (d < 1e-7) return false;
  const double ux = (c.x - C.x) / d, uy = (c.y - C.y) / d;
  const double px = C.x + R * ux, py = C.y + R * uy;
  // R + r = d is touching from outside, R = d + r from inside; both touch at distance R from C
  // towards c.
  if (std::fabs(R + r - d) < 1e-7 || std::fabs(R - (d + r)) < 1e-7) {
    SetXY(first, px, py);
    SetXY(second, px, py);
    return true;
  }
  if (d + r < R || d > R + r) return false;
  // Law of cosines for the angle at C: R = r = 5 and d = 6 give q = 0.6, so with c to the right of
  // C the points lie at (3, -4) and (3, 4) from C.
  const double q = (d * d + R * R - r * r) / (2 * d * R);
  // Rounding can push q just past 1 or -1, where acos would return NaN.
  const double t = q >= 1 ? 0 : (q <= -1 ? std::numbers::pi : std::acos(q));
  const double cs = std::cos(t), sn = std::sin(t);
  const double vx = px - C.x, vy = py - C.y;
  SetXY(first, C.x + vx * cs + vy * sn, C.y - vx * sn + vy * cs);   // clockwise
  SetXY(second, C.x + vx * cs - vy * sn, C.y + vx * sn + vy * cs);  // counter-clockwise
  return true;
}

}  // namespace qeLibrary
