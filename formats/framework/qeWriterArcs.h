// How closely the writers of formats without arcs follow an arc with chords.
#pragma once

#include <cstdint>

#include "geometry/qeUnits.h"

namespace qeLibrary {

// The largest sag of a chord below its arc, lengths in `unit`: a tenth of
// a mil, or `resolution` (the format's written step, in `unit`) where that
// is coarser, since finer chords could not be written anyway. Used with
// qeArcSegmentsWithin and qeFlattenArcsWithin.
inline double qeWriterArcTolerance(int32_t unit, double resolution = 0) {
  const double tenthMil = 0.1 * qeGetUnitFactor(QE_UNIT_MIL, unit);
  return resolution > tenthMil ? resolution : tenthMil;
}

}  // namespace qeLibrary
