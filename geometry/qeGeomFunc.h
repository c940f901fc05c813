// Free geometric questions of picking, clipping and polygon work: points in
// rectangles, on segments and in outlines; segments, rectangles and point
// chains that touch; where lines and segments meet.
//
// Only x and y of points take part. Rectangles may hold their corners in any
// order. Unless a function says otherwise, values compare with QE_TOLERANCE
// and a point on a boundary counts as inside.
//
// Outlines come as a polygon, as its vertex list (edges between consecutive
// vertices only, no edge back to the first) or as a point vector with a count
// (the "ring" forms also take the edge from the last point to the first).
//
// Functions that return a pointer allocate the result with new; the caller
// deletes it.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerVector.h"
#include "geometry/qeLine.h"
#include "geometry/qePoint.h"
#include "geometry/qeRect.h"
#include "geometry/qeVertexList.h"

namespace qeLibrary {

class qePolygon;

bool qeIsPointInRect(const qePoint& point, const qeRect& rect);
// Both the top-left and the bottom-right corner of a lie in b.
bool qeIsRectInRect(const qeRect& a, const qeRect& b);
// The two rectangles overlap or touch.
bool qeIsRectOverlapping(const qeRect& a, const qeRect& b);
bool qeIsPointOnSegment(const qePoint& point, const qeLine& segment);

// Even-odd tests. The vertex-list form uses no tolerance. The point-list
// form walks the ring; a margin of QE_TOLERANCE or more in size widens
// (positive) or narrows (negative) the outline by that distance from its
// edges.
bool qeIsPointInVertexList(const qePoint& point, const qeVertexList& vertices);
bool qeIsPointInPointList(const qePoint& point, const qeContainerVector<qePoint>& points,
                          double margin, int32_t count);
// The point-list test without a margin for many points against one ring:
// the ring's edges are filed once into horizontal bands, and a point walks
// only the edges of its band. Each answer is the one qeIsPointInPointList
// (point, points, 0, count) gives, edge for edge the same arithmetic (the
// count of crossings is odd or even whatever order they come in). Files
// each edge by the index of its end point: the ring must stay as it is
// while the index is asked.
class qePointListIndex {
 public:
  qePointListIndex() = default;
  qePointListIndex(const qeContainerVector<qePoint>& points, int32_t count) { Build(points, count); }
  void Build(const qeContainerVector<qePoint>& points, int32_t count);
  bool Contains(const qePoint& point) const;

 private:
  int32_t XBand(double y) const;
  double m_minY = 0, m_maxY = 0, m_perBand = 0;
  int32_t m_bands = 0;
  bool m_unbounded = false;
  const qePoint* m_items = nullptr;
  int32_t m_count = 0;
  // Band b's edges are m_edges[m_first[b]] .. m_edges[m_first[b + 1] - 1],
  // each the index of its end point (it starts at the point before).
  std::vector<int32_t> m_first;
  std::vector<int32_t> m_edges;
};

// With a scratch vector the polygon's arcs are flattened into it (180
// segments per circle) first; without one arc centres count as corners.
bool qeIsPointInPolygon(const qePoint& point, const qePolygon& polygon,
                        qeContainerVector<qePoint>* scratch);

// The closed segments share a point; parallel and collinear segments never
// do here. No tolerance.
bool qeSegmentsIntersect(const qeLine& p, const qeLine& q);
// Some part of the segment lies in the rectangle (clipping with tolerance).
bool qeLineIntersectsRect(const qeLine& segment, const qeRect& rect);
bool qeIsSegmentOutsideRect(qeRect rect, double x1, double y1, double x2, double y2);
// No segment between consecutive points (an open chain) touches the rectangle.
bool qeIsPointListOutsideRect(const qeContainerVector<qePoint>& points, int32_t count, qeRect rect);
bool qeIsLineCrossingVertexList(const qeLine& segment, const qeVertexList& vertices);
bool qeIsLineCrossingPointList(const qeLine& segment, const qeContainerVector<qePoint>& points,
                               int32_t count);
// Rectangle and outline overlap: a vertex in the rectangle, a corner in the
// outline or a side crossing it.
bool qeIsRectTouchingVertexList(const qeRect& rect, const qeVertexList& vertices);
bool qeIsRectTouchingPointList(const qeRect& rect, const qeContainerVector<qePoint>& points,
                               int32_t count);
bool qeArePointListsOverlapping(const qeContainerVector<qePoint>& a, int32_t countA,
                                const qeContainerVector<qePoint>& b, int32_t countB);

// qeArePointListsOverlapping(ring, count, chain, n) for many chains against
// one ring (a plane's outline of thousands of points tried against the
// traces that reach it): the ring's box, its edges filed by height, and the
// boxes of runs of its consecutive points are made once, so that a chain
// walks only the runs near its own box. Each answer is the one the plain
// function gives, test for test the same arithmetic; the runs only leave
// out points and segments too far off to pass its box tests. Rings or
// chains with a coordinate that is not a finite number take the plain walk.
// Keeps the ring's address: the ring must stay as it is while it is asked.
// `inside`, when given, is an index already built over the same ring and
// count, kept by the caller while this is asked, and used in place of one
// of its own.
class qePointListOverlap {
 public:
  qePointListOverlap() = default;
  qePointListOverlap(const qePointListOverlap&) = delete;
  qePointListOverlap& operator=(const qePointListOverlap&) = delete;
  void Build(const qeContainerVector<qePoint>& ring, int32_t count, const qePointListIndex* inside = nullptr);
  bool Overlaps(const qeContainerVector<qePoint>& chain, int32_t count) const;

 private:
  struct Run {
    double minX, minY, maxX, maxY;
  };
  const qeContainerVector<qePoint>* m_ring = nullptr;
  int32_t m_count = 0;
  bool m_plain = true;
  qeRect m_box;
  double m_largest = 0;  // the largest coordinate's size
  qePointListIndex m_inside;
  const qePointListIndex* m_pInside = &m_inside;
  std::vector<Run> m_runs;
};

// Where the infinite lines through p and q meet, or null when they are
// parallel or meet at both start points. The point has z and r 0.
qePoint* qeIntersectLines(const qeLine& p, const qeLine& q);
// The same without allocating: false where the other form gives null.
bool qeIntersectLines(const qeLine& p, const qeLine& q, qePoint& at);
// A zero-length line at the point where the segments cross, or null.
qeLine* qeIntersectSegments(const qeLine& p, const qeLine& q);
// For two segments on one line: the common piece, from the first to the
// second of p.start, p.end, q.start, q.end that lie on the other segment;
// p itself when all four do; null when none does. A single touching point
// gives a zero-length line at that point.
qeLine* qeGetCollinearOverlap(const qeLine& p, const qeLine& q);

inline double qeSquare(double x) { return x * x; }

}  // namespace qeLibrary
