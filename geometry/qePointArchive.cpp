// Archive forms of the geometry values: coordinates go through the
// archive's version rule (floats before 20190324, doubles from then on).
#include "foundation/qeArchive.h"
#include "geometry/qeLine.h"
#include "geometry/qePoint.h"
#include "geometry/qeRect.h"
#include "geometry/qeSize.h"

namespace qeLibrary {

// The order x, y, z, r is the stored layout and must match ReadPoint; r keeps its sign, which
// gives an arc its direction.
qeArchive& qeArchive::WritePoint(const qePoint& p) {
  const double v[4] = {p.x, p.y, p.z, p.r};
  WriteCoordinates(v, 4);
  return *this;
}

// Corners go out as held, unsorted, so the swapped corners of a clockwise circle's bounds stay
// swapped.
qeArchive& qeArchive::WritePoint(const qeRect& r) {
  const double v[4] = {r.x1, r.y1, r.x2, r.y2};
  WriteCoordinates(v, 4);
  return *this;
}

qeArchive& qeArchive::WriteLine(const qeLine& line) { return WritePoint(line.start).WritePoint(line.end); }

qeArchive& qeArchive::WriteSize(const qeSize& s) {
  const double v[2] = {s.width, s.height};
  WriteCoordinates(v, 2);
  return *this;
}

// A 32-bit flag comes first, 1 or 0, so a null point takes up the flag alone and ReadOptionalPoint
// knows whether coordinates follow.
qeArchive& qeArchive::WriteOptionalPoint(const qePoint* point) {
  *this << static_cast<uint32_t>(point != nullptr ? 1 : 0);
  if (point != nullptr) WritePoint(*point);
  return *this;
}

qeArchive& qeArchive::ReadPoint(qePoint& p) {
  double v[4];
  ReadCoordinates(v, 4);
  p.x = v[0];
  p.y = v[1];
  p.z = v[2];
  p.r = v[3];
  return *this;
}

qeArchive& qeArchive::ReadPoint(qeRect& r) {
  double v[4];
  ReadCoordinates(v, 4);
  r.x1 = v[0];
  r.y1 = v[1];
  r.x2 = v[2];
  r.y2 = v[3];
  return *this;
}

qeArchive& qeArchive::ReadLine(qeLine& line) { return ReadPoint(line.start).ReadPoint(line.end); }

qeArchive& qeArchive::ReadSize(qeSize& s) {
  double v[2];
  ReadCoordinates(v, 2);
  s.width = v[0];
  s.height = v[1];
  return *this;
}

// An existing point is overwritten in place; a null pointer receives a new point, which the caller
// then owns.
qeArchive& qeArchive::ReadOptionalPoint(qePoint*& point) {
  uint32_t present = 0;
  *this >> present;
  // With a zero flag or a failed archive nothing is allocated and the caller's pointer stays as it
  // was, not reset to null.
  if (present == 0 || HasFailed()) return *this;
  if (point == nullptr) point = new qePoint;
  return ReadPoint(*point);
}

}  // namespace qeLibrary
