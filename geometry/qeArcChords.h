// Arcs cut into chords that stay within a given distance of the arc: the
// rule the writers of formats without arcs use, and drawing beyond the
// fixed counts of qePoint::GetArcPointsByRadius.
#pragma once

#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "geometry/qePoint.h"

namespace qeLibrary {

class qePolygon;

// Segments per full circle for which a chord of one grid step on `radius`
// sags at most maxError below the arc (the chord of angle t sags
// R (1 - cos t/2)): at least 12, the next count of the exact tables up to
// 180 (so that arcs of one circle share their points), above that the
// count itself, at most 65,536. 12 for a tolerance that is not positive.
int32_t qeArcSegmentsWithin(double radius, double maxError);

// The polygon flattened as qePolygon::FlattenArcs does, with the segment
// count its largest arc needs to stay within maxError.
void qeFlattenArcsWithin(const qePolygon& polygon, double maxError, qeContainerVector<qePoint>* points,
                         int32_t& count);

}  // namespace qeLibrary
