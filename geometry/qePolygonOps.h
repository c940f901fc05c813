// Operations on outlines for copper areas with holes: offsetting an outline,
// joining holes into their outline as one keyhole polygon, and splitting a
// keyhole polygon back into its outline and holes.
//
// Keyhole form: the outline runs counter-clockwise, each hole clockwise from
// its top vertex, and each hole hangs on a vertical bridge that runs down
// from the edge above the hole's top vertex to that vertex and back up
// along the same line.
//
// Arc modes of the offset operations:
//   0      arcs stay arcs; each arc centre keeps its place and gets a new
//          radius;
//   1 - 3  arcs are cut into chords with the mode as density (segments per
//          circle chosen from radius x density);
//   4 and more  arcs are cut into chords, mode segments per full circle.
// Corners between straight edges are mitred: the new vertex is where the two
// moved edges meet.
#pragma once

#include <cstdint>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerVector.h"
#include "geometry/qePolygon.h"

namespace qeLibrary {

class qePolygonOperator {
 public:
  qePolygonOperator() = default;
  explicit qePolygonOperator(qePolygon* polygon) : m_pPolygon(polygon) {}
  qePolygonOperator(const qePolygonOperator&) = delete;
  qePolygonOperator& operator=(const qePolygonOperator&) = delete;
  virtual ~qePolygonOperator() = default;

  // The polygon worked on; not owned.
  void SetPolygon(qePolygon* polygon) { m_pPolygon = polygon; }
  qePolygon* GetPolygon() const { return m_pPolygon; }

  // Fills destination with source moved outwards by distance (inwards when
  // negative) and returns it. source and destination may be the same
  // polygon. An open source gives an open result with one vertex per source
  // vertex; source comes back with its redundant points removed and in its
  // own open or closed form. A circle with arc mode 0 stays a circle of
  // radius |r| + distance.
  // Returns null, leaving destination as it was, for a null pointer or when
  // fewer than three points are left to work on. When the moved edges leave
  // fewer than three corners (a shape shrunk away), destination is emptied
  // and returned empty.
  static qePolygon* OffsetPolygon(qePolygon* source, qePolygon* destination, int32_t arcMode,
                                  double distance);

  // Offsets every hole by distance (for a distance of about 0 only flattens
  // it by the arc mode) and joins all of them into outline, in place, as one
  // keyhole polygon; returns outline. The outline itself is not offset. The
  // hole polygons are cleaned of redundant points but not otherwise changed
  // nor owned. Holes that reduce to a line, vanish when offset, or have no
  // outline edge above them are left out.
  qePolygon* Offset(int32_t arcMode, qePolygon* outline, const qeContainerVector<qePolygon*>& holes,
                    double distance);

  // Splits the operator's polygon (closed and counter-clockwise) at its
  // vertical bridges: appends to list first the outer outline, then one
  // closed polygon per hole, each new and owned by the caller. The
  // operator's polygon comes back with its redundant points removed.
  qeContainerLinear<qePolygon*>* SplitOutline(qeContainerLinear<qePolygon*>* list);

 private:
  qePolygon* m_pPolygon = nullptr;
};

}  // namespace qeLibrary
