// Flattening of arcs into chord points on a fixed angular grid.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "foundation/qeContainerVector.h"
#include "foundation/qeMsg.h"
#include "geometry/qeArcChords.h"
#include "geometry/qeLine.h"
#include "geometry/qePoint.h"
#include "geometry/qePolygon.h"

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

// Every grid angle strictly between the two ends, walked from the start in
// the arc's direction, so that no chord spans more than one grid step. A
// grid angle within the tolerance of an end is left to that end's vertex.
// `emit` takes the grid index j (angle half + j x step).
template <class EmitIndex>
void WalkGrid(double as, double ae, bool ccw, double step, double half, EmitIndex emit) {
  if (ccw) {
    while (ae < as) ae += 360;
  } else {
    while (ae > as) ae -= 360;
  }
  const double sign = ccw ? 1 : -1;
  // The first grid index past the start in the arc's direction.
  double j = std::floor((as - half) / step);
  if (ccw) {
    while (qeIsLessOrEqual(half + j * step, as)) ++j;
  } else {
    j += 1;
    while (qeIsGreaterOrEqual(half + j * step, as)) --j;
  }
  for (; qeIsGreater(sign * (ae - (half + j * step)), 0); j += sign) emit(j);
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
  WalkGrid(as, ae, r > 0, step, half,
           [&](double j) { EmitDegrees(*this, radius, half + j * step, points, k); });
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
  WalkGrid(as, ae, r > 0, d, c, [&](double j) {
    EmitWholeDegrees(*this, radius, c + d * static_cast<int32_t>(j), points, k);
  });
  return true;
}

bool qePoint::GetArcPointsByRadius(const qePoint& start, const qePoint& end, double density,
                                   qeContainerVector<qePoint>& points, int& k) const {
  const double m = std::trunc(std::fabs(r) * density);
  int n = m < 5 ? 12 : m < 10 ? 20 : m < 20 ? 60 : 180;
  // With density in pixels per unit no chord sags more than half a pixel:
  // the counts of the table keep that below 20 pixels, 180 segments up to
  // some 3,300 pixels, a larger radius gets more.
  if (n == 180 && density > 0) n = std::max(n, qeArcSegmentsWithin(r, 0.5 / density));
  return GetArcPointsExact(start, end, n, points, k);
}

int32_t qeArcSegmentsWithin(double radius, double maxError) {
  constexpr int32_t kFewest = 12, kMost = 1 << 16;
  const double R = std::fabs(radius);
  if (!(maxError > 0) || !std::isfinite(R) || maxError >= R) return kFewest;
  const double wanted = std::ceil(M_PI / std::acos(1 - maxError / R));
  if (!(wanted < kMost)) return kMost;
  const auto n = static_cast<int32_t>(wanted);
  for (int32_t exact : {12, 15, 18, 20, 30, 36, 60, 90, 180})
    if (n <= exact) return exact;
  return n;
}

void qeFlattenArcsWithin(const qePolygon& polygon, double maxError, qeContainerVector<qePoint>* points,
                         int32_t& count) {
  double largest = 0;
  for (const auto* n = polygon.GetVertices().GetHead(); n != nullptr; n = n->next) {
    const double r = std::fabs(n->value.r);
    if (std::isfinite(r)) largest = std::max(largest, r);
  }
  polygon.FlattenArcs(qeArcSegmentsWithin(largest, maxError), points, count);
}

}  // namespace qeLibrary
