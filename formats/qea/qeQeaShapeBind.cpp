/*
 * Copies point lists into new polygons, updating the bounds once after the last point. A shape's
 * outline and voids go through the same builder, so arc centres are carried alike in both.
 */
#include "formats/qea/qeQeaShapeBind.h"

namespace qeLibrary {

qePolygon* qeQeaPointsToPolygon(const qeQeaPoints& points) {
  auto* polygon = new qePolygon();
  for (int32_t i = 0; i < points.GetCount(); ++i) polygon->AddPoint(points.GetAt(i), false);
  polygon->UpdateBounds();
  return polygon;
}

void qeQeaShapeFromRecord(const stSHAPE_QEA& record, qeGfxShape& shape) {
  shape.SetOutline(qeQeaPointsToPolygon(record.points));
  shape.width = record.nWidth;
  shape.filled = record.bFilled ? 1 : 0;
  for (int32_t i = 0; i < record.voids.GetCount(); ++i)
    shape.AddVoid(qeQeaPointsToPolygon(record.voids.GetAt(i)));
}

}  // namespace qeLibrary
