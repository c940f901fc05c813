// Liang-Barsky clip of a segment to the box [left, right] x [top, bottom],
// in double so that far-off ends are cut exactly before any conversion to
// pixels. False when nothing of the segment lies in the box.
#pragma once

#include <algorithm>

#include "geometry/qeLine.h"
#include "geometry/qeRect.h"
#include "geometry/qeRectClipper.h"

namespace qeLibrary {

inline bool ClipDouble(double& x1, double& y1, double& x2, double& y2, double left, double top,
                       double right, double bottom) {
  qeLine piece;
  if (!qeClipSegment(qeLine(x1, y1, x2, y2), left, right, top, bottom, 0, piece))
    return false;
  x1 = piece.start.x;
  y1 = piece.start.y;
  x2 = piece.end.x;
  y2 = piece.end.y;
  return true;
}

// Whether the box of the segment (ax, ay)-(bx, by) overlaps the rectangle
// by more than an edge: the quick test before a segment is clipped.
inline bool SegmentBoxOverlapsStrictly(double ax, double ay, double bx, double by, const qeRect& r) {
  return std::min(ax, bx) < r.GetMaxX() && std::max(ax, bx) > r.GetMinX() && std::min(ay, by) < r.GetMaxY() &&
         std::max(ay, by) > r.GetMinY();
}

}  // namespace qeLibrary
