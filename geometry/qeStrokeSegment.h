// One stroke of a label's text: the two ends of a straight segment, x and y
// only. A plain record without a table pointer: a board's labels hold
// millions of strokes, kept by value in one array per label, so a stroke
// costs its four coordinates and nothing else.
#pragma once

#include "geometry/qeLine.h"
#include "geometry/qePoint.h"

namespace qeLibrary {

struct qeStrokeSegment {
  qeStrokeSegment() = default;
  qeStrokeSegment(double ax1, double ay1, double ax2, double ay2) : x1(ax1), y1(ay1), x2(ax2), y2(ay2) {}
  // The ends' x and y; their z and r are not kept.
  qeStrokeSegment(const qePoint& start, const qePoint& end) : x1(start.x), y1(start.y), x2(end.x), y2(end.y) {}

  qePoint GetStart() const { return qePoint(x1, y1); }
  qePoint GetEnd() const { return qePoint(x2, y2); }
  qeLine GetLine() const { return qeLine(x1, y1, x2, y2); }

  // No initializers: a value-initialized segment (a vector's spare slots)
  // is zeroed all the same, and a label's new stroke array is written once
  // rather than cleared and written (qeContainerVector::AddRun).
  double x1;
  double y1;
  double x2;
  double y2;
};

}  // namespace qeLibrary
