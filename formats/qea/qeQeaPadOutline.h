// Outlines of the pad shapes that have no standard kind: the rounded
// rectangle, the finger (one end rounded) and the chamfered rectangle, built
// about the pad's centre (-nOffX, -nOffY) from its width, height and corner.
// A vertex with a non-zero r is the centre of an arc of radius r from the
// vertex before it to the one after it (counter-clockwise for r > 0).
#pragma once

#include "formats/qea/qeQeaRecords.h"
#include "geometry/qePolygon.h"

namespace qeLibrary {

// New polygons with their bounds updated; the caller owns them.
qePolygon* qeQeaBuildRadiusRect(const stPADLIB_QEA& pad);
qePolygon* qeQeaBuildFinger(const stPADLIB_QEA& pad);
qePolygon* qeQeaBuildChamfer(const stPADLIB_QEA& pad);

// True when the pad records on layers 1 and 4094 both exist with the same
// name, or neither exists: a surface-mount padstack that looks the same from
// either side.
bool qeQeaIsTopBottomPadSame(const stSTACKLIB_QEA& stack);

// The angle of a placed component: a mirrored one turns by 180 degrees, and
// 360 is taken off while the angle is 360 or more (negative angles stay).
double qeQeaComponentAngle(double angle, bool mirrored);

}  // namespace qeLibrary
