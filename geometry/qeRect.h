// Axis-parallel rectangle: bounding boxes, view and selection rectangles.
//
// The two corners are stored as given and are not kept in order (several
// operations store top left then bottom right, y1 > y2); use the Min/Max
// accessors for edges. A rectangle whose four values are all exactly 0 is
// empty, and the merging operations treat it as no rectangle at all.
#pragma once

#include "geometry/qePoint.h"

namespace qeLibrary {

class qeRect {
 public:
  qeRect() = default;
  qeRect(double x1_, double y1_, double x2_, double y2_) : x1(x1_), y1(y1_), x2(x2_), y2(y2_) {}
  qeRect(const qeRect&) = default;
  qeRect& operator=(const qeRect&) = default;
  // Not virtual: no rectangle is deleted through this type, and a table
  // pointer in the box of every design object and outline would cost a
  // fifth of the rectangle.
  ~qeRect() = default;

  bool IsEmpty() const { return x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0; }

  double GetMinX() const { return x1 < x2 ? x1 : x2; }
  double GetMaxX() const { return x1 < x2 ? x2 : x1; }
  double GetMinY() const { return y1 < y2 ? y1 : y2; }
  double GetMaxY() const { return y1 < y2 ? y2 : y1; }
  qePoint GetTopLeft() const { return qePoint(GetMinX(), GetMaxY()); }
  qePoint GetTopRight() const { return qePoint(GetMaxX(), GetMaxY()); }
  qePoint GetBottomLeft() const { return qePoint(GetMinX(), GetMinY()); }
  qePoint GetBottomRight() const { return qePoint(GetMaxX(), GetMinY()); }
  double GetWidth() const;
  double GetHeight() const;
  double GetArea() const { return GetWidth() * GetHeight(); }
  qePoint GetCenter() const { return qePoint((x1 + x2) * 0.5, (y1 + y2) * 0.5); }

  // A point picked by a position code. One-byte codes address the
  // normalised box: low digit column (1 left, 2 centre, 4 right), high digit
  // row (1 top, 2 middle, 4 bottom). Two-byte codes address the stored
  // values: first digit x1, centre or x2, second digit y1, centre or y2.
  // Any other code gives the centre.
  qePoint GetAnchorPoint(unsigned int code) const;
  // The box covering both; an empty side gives a copy of the other as stored.
  qeRect GetMerged(const qeRect& other) const;
  // Smallest distance from (x, y) to the four edges (as segments).
  double GetEdgeDistance(double x, double y) const;
  // This rectangle lies within the other, edges equal within the tolerance.
  bool IsInside(const qeRect& other) const;

  // Grows each side by dx and dy, as percentages of the width and height
  // when mode is 1, as lengths otherwise; the result is normalised.
  void Inflate(double dx, double dy, int mode);
  // Becomes the other when empty; otherwise Extend unless the other is empty.
  void Merge(const qeRect& other);
  // Normalised box of both, with no empty test (an empty other pulls the
  // box to the origin).
  void Extend(const qeRect& other);
  void IncludePoint(const qePoint& point);
  void IncludeBounds(double left, double bottom, double right, double top);

  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
};

// Distance from (x, y) to the segment p1-p2, or to the infinite line through
// them when `segment` is false. A zero-length segment measures to p1.
double qeDistanceToSegment(double x, double y, const qePoint& p1, const qePoint& p2, bool segment);

}  // namespace qeLibrary
