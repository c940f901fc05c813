// The coordinate value of the whole system: vertices, positions, arc centres
// and keys of point-keyed maps.
//
// A point whose radius r is non-zero (|r| >= QE_TOLERANCE) is the centre of
// an arc: |r| is the radius, the sign the direction (positive
// counter-clockwise, negative clockwise). z is carried along and compared but
// not interpreted by the geometry.
#pragma once

#include <cstdint>
#include <type_traits>

#include "geometry/qeMath.h"

namespace qeLibrary {

class qeRect;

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
  virtual ~qePoint() = default;

  // Equal when all four values differ by less than QE_TOLERANCE.
  bool operator==(const qePoint& other) const;
  bool operator!=(const qePoint& other) const { return !(*this == other); }
  // Strict order for map keys: x, then y, z and r, each compared with the
  // tolerance (values within it count as equal and pass to the next).
  bool operator<(const qePoint& other) const;
  // x and y only; z = r = 0.
  qePoint operator+(const qePoint& other) const { return qePoint(x + other.x, y + other.y); }
  qePoint operator-(const qePoint& other) const { return qePoint(x - other.x, y - other.y); }

  bool IsArc() const;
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

  double x = 0;
  double y = 0;
  double z = 0;
  double r = 0;
};

qePoint operator+(const qePoint& p, double d);
qePoint operator-(const qePoint& p, double d);

}  // namespace qeLibrary
