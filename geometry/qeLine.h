// A segment between two points; base of the graphic line and of the stroke
// lines of labels.
#pragma once

#include "geometry/qePoint.h"

namespace qeLibrary {

// GetAngle code for degrees; any other code gives radians.
constexpr int QE_ANGLE_DEGREE = 0x2000;

class qeLine {
 public:
  qeLine() = default;
  qeLine(const qeLine&) = default;
  qeLine(double x1, double y1, double x2, double y2) : start(x1, y1), end(x2, y2) {}
  qeLine(const qePoint& s, const qePoint& e) : start(s), end(e) {}
  qeLine& operator=(const qeLine&) = default;
  virtual ~qeLine() = default;

  // These set x and y only; z and r keep their values.
  void Set(double x1, double y1, double x2, double y2);
  void SetStart(double x, double y);
  void SetEnd(double x, double y);
  void SetStartX(double v) { start.x = v; }
  void SetStartY(double v) { start.y = v; }
  void SetEndX(double v) { end.x = v; }
  void SetEndY(double v) { end.y = v; }

  // (y2 - y1) / (x2 - x1); +infinity when x2 - x1 is exactly 0.
  double GetSlope() const;
  double GetYAtX(double x) const;
  // Direction angle from start to end, -180..180 degrees for
  // QE_ANGLE_DEGREE, radians otherwise.
  double GetAngle(int code) const;
  qePoint GetMidPoint() const;
  bool IsHorizontal() const;
  bool IsVertical() const;
  // Distance to the segment (`segment` true) or to the infinite line.
  double GetDistanceToPoint(double x, double y, bool segment) const;
  // A new line from the midpoint, perpendicular to this one; caller owns it.
  qeLine* GetPerpendicularBisector() const;
  // Moves both ends by `distance` in the direction of this line turned by
  // `angle` degrees (90: sideways to the left).
  void Shift(double distance, double angle);
  // Intersection of two segments: 0 none, 1 one point (in first), 2 an
  // overlapping piece from first to second.
  int Intersect(const qeLine& other, qePoint& first, qePoint& second) const;

  qePoint start;
  qePoint end;
};

}  // namespace qeLibrary
