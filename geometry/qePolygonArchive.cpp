// Archive form of polygons: a 32-bit vertex count, then the vertices as
// points under the archive's coordinate rule. The bounds are not stored.
#include <iterator>
#include <vector>

#include "foundation/qeArchive.h"
#include "geometry/qePolygon.h"

namespace qeLibrary {

qeArchive& qeArchive::WritePolygon(const qePolygon* polygon) {
  if (polygon == nullptr) return *this << static_cast<int32_t>(0);
  *this << polygon->GetCount();
  for (auto it = polygon->GetPointIterator(); it.GetNode() != nullptr; it++)
    WritePoint(it.GetNode()->value);
  return *this;
}

qeArchive& qeArchive::ReadPolygon(qePolygon*& polygon) {
  // A count that cannot fit in what is left fails the archive and reads 0.
  const int32_t count = ReadCount(4 * GetCoordinateBytes());
  if (count == 0) return *this;
  if (polygon == nullptr) {
    // A new outline takes its points in one run: the polygon and its
    // vertices in one allocation (a board's fills read tens of thousands,
    // each otherwise a polygon and a vertex block). The points are those
    // the loop below reads, the one a failure cut short included.
    qePoint small[16];
    std::vector<qePoint> large;
    qePoint* points = small;
    if (count > static_cast<int32_t>(std::size(small))) {
      large.resize(static_cast<size_t>(count));
      points = large.data();
    }
    int32_t read = 0;
    while (read < count && !HasFailed()) ReadPoint(points[read++]);
    polygon = qePolygon::NewWithPoints(points, read);
    return *this;
  }
  qePoint point;
  for (int32_t i = 0; i < count && !HasFailed(); ++i) {
    ReadPoint(point);
    polygon->AddPoint(point, false);
  }
  polygon->UpdateBounds();
  return *this;
}

}  // namespace qeLibrary
