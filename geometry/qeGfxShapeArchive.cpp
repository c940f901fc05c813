// Archive record of a shape: kind, parameters, size, position, the two
// flags, outline, voids and width.
#include "foundation/qeArchive.h"
#include "geometry/qeGfxShape.h"

namespace qeLibrary {

void qeGfxShape::Write(qeArchive& archive) const {
  archive << kind << parameters.GetCount();
  for (int32_t i = 0; i < parameters.GetCount(); ++i) archive << parameters.GetAt(i);
  archive.WriteSize(size);
  archive.WritePoint(position);
  archive << flagOne << filled;
  archive.WritePolygon(m_pOutline);
  const qeContainerVector<qePolygon*>& voids = GetVoids();
  archive << voids.GetCount();
  for (int32_t i = 0; i < voids.GetCount(); ++i) archive.WritePolygon(voids.GetAt(i));
  archive << width;
}

void qeGfxShape::Read(qeArchive& archive) {
  // The record replaces what the shape held: polygons read on top of old
  // ones would otherwise be appended to them.
  DeletePolygons();
  parameters.RemoveAll();
  archive >> kind;
  const int32_t valueCount = archive.ReadCount(archive.GetCoordinateBytes());
  for (int32_t i = 0; i < valueCount && !archive.HasFailed(); ++i) {
    double value = 0;
    archive.ReadCoordinates(&value, 1);
    parameters.Add(value);
  }
  archive.ReadSize(size);
  archive.ReadPoint(position);
  archive >> flagOne >> filled;
  archive.ReadPolygon(m_pOutline);
  // Each void takes at least its 32-bit vertex count.
  const int32_t voidCount = archive.ReadCount(4);
  for (int32_t i = 0; i < voidCount && !archive.HasFailed(); ++i) {
    qePolygon* hole = nullptr;
    archive.ReadPolygon(hole);
    IVoids().Add(hole);
  }
  archive.ReadCoordinates(&width, 1);
}

qeArchive& qeReadOptionalGfxShape(qeArchive& archive, qeGfxShape*& shape) {
  uint32_t present = 0;
  archive >> present;
  if (present == 0 || archive.HasFailed()) return archive;
  if (shape == nullptr) shape = new qeGfxShape;
  shape->Read(archive);
  return archive;
}

}  // namespace qeLibrary
