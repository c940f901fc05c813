// The band a round pen sweeps along an arc, as one closed point list: shared
// by the shape hit tests and the raster mask.
#pragma once

#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "geometry/qePoint.h"

namespace qeLibrary {

// How arcs are cut into chords: `perCircle` segments per full circle when it
// is above 0, else a count chosen from radius x `density`.
struct qeArcCut {
  int perCircle = 0;
  double density = 1;
};

// Writes into `points` from index 0 (x and y of existing slots overwritten,
// further points appended) the outline of the stroke of half width `half`
// along the arc from `start` about `centre` (its signed radius gives the
// direction) to `end`: the outer arc from the start side to the end side, a
// half circle about the end, the inner arc back and a half circle about the
// start, closed by repeating the first point. An inner radius at or below
// zero collapses the inner arc into the centre. Returns the number of points.
int32_t qeBuildThickArc(const qePoint& start, const qePoint& centre, const qePoint& end,
                        double half, const qeArcCut& cut, qeContainerVector<qePoint>& points);

// Writes the point at index k (overwriting x and y of an existing slot,
// appending otherwise) and advances k.
void qePutPoint(qeContainerVector<qePoint>& points, int32_t& k, double x, double y);

}  // namespace qeLibrary
