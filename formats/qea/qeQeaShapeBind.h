// Turning the point lists and SHAPE records of an exchange file into the
// board's polygons and graphic shapes.
#pragma once

#include "formats/qea/qeQeaRecords.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"

namespace qeLibrary {

// A new polygon through the points, with its bounds; the caller owns it.
qePolygon* qeQeaPointsToPolygon(const qeQeaPoints& points);
// Outline, voids, width and filled flag of a SHAPE record.
void qeQeaShapeFromRecord(const stSHAPE_QEA& record, qeGfxShape& shape);

}  // namespace qeLibrary
