#include "geometry/qeGfxThickArc.h"

#include <algorithm>
#include <cmath>

namespace qeLibrary {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Chord points of the arc about c (signed radius in c.r) from s to e; the
// ends themselves are not written.
void CutArc(const qePoint& c, const qePoint& s, const qePoint& e, const qeArcCut& cut,
            qeContainerVector<qePoint>& points, int32_t& k) {
  int k32 = k;
  if (cut.perCircle > 0)
    c.GetArcPoints(s, e, cut.perCircle, points, k32);
  else
    c.GetArcPointsByRadius(s, e, cut.density, points, k32);
  k = k32;
}

qePoint OnCircle(const qePoint& c, double radius, double degrees) {
  return qePoint(c.x + radius * std::cos(degrees * kDegToRad),
                 c.y + radius * std::sin(degrees * kDegToRad));
}

}  // namespace

void qePutPoint(qeContainerVector<qePoint>& points, int32_t& k, double x, double y) {
  if (k < points.GetCount()) {
    qePoint& slot = points.GetAt(k);
    slot.x = x;
    slot.y = y;
  } else {
    points.Add(qePoint(x, y, 0, 0));
  }
  ++k;
}

int32_t qeBuildThickArc(const qePoint& start, const qePoint& centre, const qePoint& end,
                        double half, const qeArcCut& cut, qeContainerVector<qePoint>& points) {
  const double radius = std::fabs(centre.r);
  const double turn = centre.r < 0 ? -1.0 : 1.0;
  const double as = std::atan2(start.y - centre.y, start.x - centre.x) / kDegToRad;
  const double ae = std::atan2(end.y - centre.y, end.x - centre.x) / kDegToRad;
  const double outer = radius + half;
  const double inner = std::max(radius - half, 0.0);

  // The caps are centred on the arc's own ends, projected on its circle.
  const qePoint startOnArc = OnCircle(centre, radius, as), endOnArc = OnCircle(centre, radius, ae);
  const qePoint so = OnCircle(centre, outer, as), eo = OnCircle(centre, outer, ae);
  const qePoint si = OnCircle(centre, inner, as), ei = OnCircle(centre, inner, ae);

  int32_t k = 0;
  qePutPoint(points, k, so.x, so.y);
  CutArc(qePoint(centre.x, centre.y, 0, turn * outer), so, eo, cut, points, k);
  qePutPoint(points, k, eo.x, eo.y);
  // Both caps turn the same way as the arc: round the end going forward,
  // round the start coming back.
  CutArc(qePoint(endOnArc.x, endOnArc.y, 0, turn * half), eo, ei, cut, points, k);
  qePutPoint(points, k, ei.x, ei.y);
  if (inner > 0) {
    CutArc(qePoint(centre.x, centre.y, 0, -turn * inner), ei, si, cut, points, k);
    qePutPoint(points, k, si.x, si.y);
  }
  CutArc(qePoint(startOnArc.x, startOnArc.y, 0, turn * half), si, so, cut, points, k);
  qePutPoint(points, k, so.x, so.y);
  return k;
}

}  // namespace qeLibrary
