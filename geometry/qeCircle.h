// A circle, used by the format readers for tangent and intersection
// constructions.
#pragma once

#include "geometry/qeLine.h"
#include "geometry/qePoint.h"

namespace qeLibrary {

class qeCircle {
 public:
  qeCircle() = default;
  qeCircle(const qePoint& center_, double radius_) : center(center_), radius(radius_) {}
  qeCircle(const qeCircle&) = default;
  qeCircle& operator=(const qeCircle&) = default;
  virtual ~qeCircle() = default;

  // The points where the tangents from (x, y) touch the circle, written into
  // x and y of first and second. False when (x, y) is the centre or lies
  // inside the circle (no tangent exists).
  bool GetTangentPoints(qePoint& first, qePoint& second, double x, double y) const;
  // Where the infinite line through the segment meets the circle, the point
  // nearer to the segment's start first (z = r = 0). False when they do not
  // meet or the segment has no length.
  bool IntersectLine(const qeLine& line, qePoint& first, qePoint& second) const;
  // Intersection points of two circles (x and y written); touching circles
  // give the touching point twice. False for concentric, nested or apart
  // circles.
  bool IntersectCircle(const qeCircle& other, qePoint& first, qePoint& second) const;

  qePoint center;
  double radius = 0;
};

}  // namespace qeLibrary
