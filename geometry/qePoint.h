// The coordinate value of the whole system: vertices, positions, arc centres
// and keys of point-keyed maps.
//
// A point whose radius r is non-zero (|r| >= QE_TOLERANCE) is the centre of
// an arc: |r| is the radius, the sign the direction (positive
// counter-clockwise, negative clockwise). z is carried along and compared but
// not interpreted by the geometry.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "geometry/qeMath.h"

namespace qeLibrary {

class qeRect;
template <class T>
class qeContainerVector;

class qePoint {
 public:
  qePoint() = default;
  qePoint(double x_, double y_) : x(x_), y(y_) {}
  qePoint(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  qePoint(double x_, double y_, double z_, double r_) : x(x_), y(y_), z(z_), r(r_) {}
  // From two 32-bit integers; a template so that mixed int and double
  // arguments pick the double constructor instead of being ambiguous.
  template <class I, class = std::enable_if_t<std::is_same_v<I, int32_t>>>
  qePoint(I x_, I y_) : x(x_), y(y_) {}
  qePoint(const qePoint&) = default;
  qePoint& operator=(const qePoint&) = default;
  // Not virtual: nothing derives from a point, and a table pointer in every
  // vertex, key and position of a board would be a fifth of its size.
  ~qePoint() = default;

  // Equal when all four values differ by less than QE_TOLERANCE.
  bool operator==(const qePoint& other) const;
  bool operator!=(const qePoint& other) const { return !(*this == other); }
  // Strict order for map keys: x, then y, z and r, each compared with the
  // tolerance (values within it count as equal and pass to the next).
  bool operator<(const qePoint& other) const;
  // x and y only; z = r = 0.
  qePoint operator+(const qePoint& other) const { return qePoint(x + other.x, y + other.y); }
  qePoint operator-(const qePoint& other) const { return qePoint(x - other.x, y - other.y); }

  bool IsArc() const { return std::fabs(r) >= QE_TOLERANCE; }
  // Writes the sign of r (negative for clockwise), keeping its magnitude.
  void SetClockwise(bool clockwise);
  double GetDistance(const qePoint& other) const;
  // The box of the circle of radius |r| about the point, stored top left
  // (x1 = x - |r|, y1 = y + |r|) then bottom right.
  qeRect GetCircleRect() const;
  // Each of x, y, z and r differs by less than the tolerance.
  bool IsNear(double tolerance, const qePoint& other) const;
  // Turn direction of the path this -> a -> b... measured as the cross
  // product of (a - this) and (b - this), outside the tolerance.
  bool IsLeftTurn(const qePoint& a, const qePoint& b) const;
  bool IsRightTurn(const qePoint& a, const qePoint& b) const;
  // Whether this vertex can be dropped from the chain previous, this, next.
  bool IsStraightBetween(double tolerance, const qePoint& previous, const qePoint& next) const;
  // Whether the chain previous, this, next doubles back at this vertex.
  bool IsSpikeBetween(double tolerance, const qePoint& previous, const qePoint& next) const;

  // Arc flattening, called on the arc's centre (r gives radius and
  // direction). Chord points: every angle strictly between the ends on a grid
  // of n steps per circle offset by half a step (no chord spans over a step;
  // arcs of one circle share points); the ends themselves are not produced. Points
  // go into `points` from index k on, overwriting x and y of existing items
  // and appending beyond the count; k ends after the last point written.
  // Start equal to end (all four values) flattens the full circle. False,
  // with no points, when the centre, an end or the radius is not finite.
  bool GetArcPoints(const qePoint& start, const qePoint& end, int n,
                    qeContainerVector<qePoint>& points, int& k) const;
  // The same on whole-degree angles through the exact sine table, for n in
  // 3, 4, 5, 6, 9, 10, 12, 15, 18, 20, 30, 36, 60, 90 and 180; any other n
  // hands over to GetArcPoints. False, with no points, when an end angle
  // lies outside -10000..10000 degrees or is not finite.
  bool GetArcPointsExact(const qePoint& start, const qePoint& end, int n,
                         qeContainerVector<qePoint>& points, int& k) const;
  // Chooses n from |r| x density (12 below 5, 20 below 10, 60 below 20,
  // else 180 or more: no chord sags over 0.5 / density) and flattens.
  bool GetArcPointsByRadius(const qePoint& start, const qePoint& end, double density,
                            qeContainerVector<qePoint>& points, int& k) const;

  double x = 0;
  double y = 0;
  double z = 0;
  double r = 0;
};

qePoint operator+(const qePoint& p, double d);
qePoint operator-(const qePoint& p, double d);

}  // namespace qeLibrary
