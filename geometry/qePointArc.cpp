// Flattening of arcs into chord points on a fixed angular grid.
#include <atomic>
#include <cmath>

#include "foundation/qeContainerVector.h"
#include "foundation/qeMsg.h"
#include "geometry/qeLine.h"
#include "geometry/qePoint.h"

namespace qeLibrary {

namespace {

// Writes the chord point at grid angle g (degrees) into slot k, then
// advances k. Existing slots keep their z and r.
template <class SinCos>
void Emit(const qePoint& c, double radius, SinCos angleTo, qeContainerVector<qePoint>& points,
          int& k) {
  double x, y;
  angleTo(x, y);
  x = c.x + radius * x;
  y = c.y + radius * y;
  if (k < points.GetCount()) {
    qePoint& p = points.GetAt(k);
    p.x = x;
    p.y = y;
  } else {
    points.Add(qePoint(x, y, 0, 0));
  }
  ++k;
}

void EmitDegrees(const qePoint& c, double radius, double g, qeContainerVector<qePoint>& points,
                 int& k) {
  Emit(c, radius, [g](double& x, double& y) { x = qeCosDeg(g); y = qeSinDeg(g); }, points, k);
}

void EmitWholeDegrees(const qePoint& c, double radius, int32_t g,
                      qeContainerVector<qePoint>& points, int& k) {
  Emit(c, radius, [g](double& x, double& y) { x = qeCosWholeDeg(g); y = qeSinWholeDeg(g); },
       points, k);
}

double AngleTo(const qePoint& c, const qePoint& p) {
  return qeLine(c, p).GetAngle(QE_ANGLE_DEGREE);
}

// A centre or end at infinity or NaN (only a damaged file makes one) gives
// no direction to walk and no point to place: the arc draws nothing. Said
// once a run, as the views ask for the same arc on every paint.
bool HasDirections(double as, double ae) {
  if (std::isfinite(as) && std::isfinite(ae)) return true;
  static std::atomic<bool> reported{false};
  if (!reported.exchange(true)) qeMsgReport(QE_LEVEL_WARNING, "QEMSG_GEOMETRY_ARCNOTFINITE");
  return false;
}

bool IsExactCount(int n) {
  switch (n) {
    case 3: case 4: case 5: case 6: case 9: case 10: case 12: case 15: case 18:
    case 20: case 30: case 36: case 60: case 90: case 180:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool qePoint::GetArcPoints(const qePoint& start, const qePoint& end, int n,
                           qeContainerVector<qePoint>& points, int& k) const {
  if (n <= 0) return false;
  const double step = 360.0 / n, half = step / 2;
  const double radius = std::fabs(r);
  double as = AngleTo(*this, start), ae = AngleTo(*this, end);
  if (!HasDirections(as, ae) || !std::isfinite(radius)) return false;

  if (start.IsNear(QE_TOLERANCE, end)) {
    double a = as;
    while (qeIsLess(a, 0)) a += 360;
    double t = std::trunc(a / step) * step + half;
    if (qeIsLessOrEqual(t, a)) t += step;
    for (int i = 0; i < n; ++i) EmitDegrees(*this, radius, t + i * step, points, k);
    return true;
  }
  if (r > 0) {
    while (as > ae) as -= 360;
    while (qeIsLess(as, 0) || qeIsLess(ae, 0)) {
      as += 360;
      ae += 360;
    }
    double first = std::trunc(as / step) * step + half;
    if (qeIsLessOrEqual(first, as)) first += step;
    double last = std::trunc(ae / step) * step + half;
    if (qeIsGreater(last, ae)) last -= step;
    for (double g = first; g + step < last; g += step) EmitDegrees(*this, radius, g, points, k);
    return true;
  }
  while (ae > as) as += 360;
  while (qeIsLess(as, 0) || qeIsLess(ae, 0)) {
    as += 360;
    ae += 360;
  }
  double first = std::trunc(as / step) * step + half;
  if (qeIsGreater(first, as)) first -= step;
  double last = std::trunc(ae / step) * step + half;
  if (qeIsLess(last, ae)) last += step;
  for (double g = first; g - step >= last; g -= step) EmitDegrees(*this, radius, g, points, k);
  return true;
}

bool qePoint::GetArcPointsExact(const qePoint& start, const qePoint& end, int n,
                                qeContainerVector<qePoint>& points, int& k) const {
  if (!IsExactCount(n)) return GetArcPoints(start, end, n, points, k);
  double as = AngleTo(*this, start), ae = AngleTo(*this, end);
  if (!HasDirections(as, ae) || !std::isfinite(r)) return false;
  if (as > 10000 || as < -10000 || ae > 10000 || ae < -10000) return false;
  const int32_t d = 360 / n, c = d / 2;
  const double radius = std::fabs(r);

  if (start.IsNear(QE_TOLERANCE, end)) {
    double a = as;
    while (qeIsLess(a, 0)) a += 360;
    int32_t e = c + d * static_cast<int32_t>(a / d);
    if (a > e) e += d;
    for (int i = 0; i < n; ++i) EmitWholeDegrees(*this, radius, e + i * d, points, k);
    return true;
  }
  while (as < 0) as += 360;
  while (as > 360) as -= 360;
  while (ae < 0) ae += 360;
  while (ae > 360) ae -= 360;
  if (r > 0) {
    while (as > ae) as -= 360;
    int32_t first = c + d * static_cast<int32_t>(as / d);
    if (as >= first) first += d;
    const int32_t h = c + d * static_cast<int32_t>(ae / d);
    const int32_t limit = h > first ? h - d : h + d;
    for (int32_t g = first; g + d < limit; g += d) EmitWholeDegrees(*this, radius, g, points, k);
    return true;
  }
  while (ae > as) as += 360;
  const int32_t first = c + d * static_cast<int32_t>(as / d) - d;
  const int32_t h = c + d * static_cast<int32_t>(ae / d);
  const int32_t limit = h > first ? h - d : h + d;
  for (int32_t g = first; g - d >= limit; g -= d) EmitWholeDegrees(*this, radius, g, points, k);
  return true;
}

bool qePoint::GetArcPointsByRadius(const qePoint& start, const qePoint& end, double density,
                                   qeContainerVector<qePoint>& points, int& k) const {
  const double m = std::trunc(std::fabs(r) * density);
  const int n = m < 5 ? 12 : m < 10 ? 20 : m < 20 ? 60 : 180;
  return GetArcPointsExact(start, end, n, points, k);
}

}  // namespace qeLibrary
