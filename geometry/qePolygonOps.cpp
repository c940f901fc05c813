// qePolygonOperator: offsetting one outline by a distance.
#include "geometry/qePolygonOps.h"

#include <cmath>

#include "geometry/qeGeomFunc.h"
#include "geometry/qeLine.h"

namespace qeLibrary {

namespace {

using Node = qeNodeLinear<qePoint>;

// Orientation codes of a point list.
constexpr int32_t kClockwise = 1;
constexpr int32_t kCounterClockwise = 2;

// The outline of `source` as the offset walks it: its vertices for arc mode
// 0, its flattening otherwise. Gives the number of points.
int32_t PointList(const qePolygon& source, int32_t arcMode, qeContainerVector<qePoint>& points) {
  int32_t count = 0;
  if (arcMode == 0) {
    for (const Node* n = source.GetVertices().GetHead(); n != nullptr; n = n->next, ++count) {
      if (count < points.GetCount())
        points.GetAt(count) = n->value;
      else
        points.Add(n->value);
    }
  } else {
    if (arcMode < 4)
      source.FlattenArcsByRadius(static_cast<double>(arcMode), &points, count);
    else
      source.FlattenArcs(arcMode, &points, count);
    // Flattening rewrites only x and y of slots that are reused: clear what
    // an earlier outline left, or a stale radius would pass a chord point
    // off as an arc centre.
    for (int32_t i = 0; i < count; ++i) {
      qePoint& p = points.GetAt(i);
      p.z = 0;
      p.r = 0;
    }
  }
  return count;
}

// The offset vertex at b between the edges a-b and b-c, or false when the
// moved edges do not meet. An arc centre stays where it is; an edge that
// starts or ends at an arc centre is a radius and is not moved, so the arc's
// end points slide along it.
bool OffsetCorner(const qePoint& a, const qePoint& b, const qePoint& c, int32_t code,
                  double distance, qePoint& corner) {
  if (b.IsArc()) {
    corner = b;
    return true;
  }
  double side;
  if (code == kClockwise)
    side = 90;
  else if (code == kCounterClockwise)
    side = -90;
  else
    side = b.IsLeftTurn(a, c) ? -90 : 90;
  qeLine l1(a, b), l2(b, c);
  if (!a.IsArc()) l1.Shift(distance, side);
  if (!c.IsArc()) l2.Shift(distance, side);
  if (!qeIntersectLines(l1, l2, corner)) return false;
  corner.r = b.r;
  return true;
}

// Arc mode 0: each arc centre's radius becomes its distance to the vertex
// before it, keeping its direction.
void ResizeArcs(qePolygon& polygon) {
  qePoint previous;  // the origin stands in before the first vertex
  for (Node* n = polygon.GetVertices().GetHead(); n != nullptr; n = n->next) {
    qePoint& v = n->value;
    if (v.IsArc()) v.r = std::copysign(v.GetDistance(previous), v.r);
    previous = v;
  }
}

// A circle keeps its shape: one centre vertex, or start, centre, start with
// the start moved out along the x axis.
void OffsetCircle(const qePolygon& source, qePolygon& destination, double distance) {
  const bool single = source.GetCount() == 1;
  const qePoint centre = source.GetAt(single ? 0 : 1);
  const double radius = std::fabs(centre.r) + distance;
  const qePoint newCentre(centre.x, centre.y, centre.z, std::copysign(radius, centre.r));
  destination.RemoveAll();
  if (single) {
    destination.AddPoint(newCentre, true);
    return;
  }
  const qePoint start(centre.x + radius, centre.y, 0, 0);
  destination.AddPoint(start, true);
  destination.AddPoint(newCentre, true);
  destination.AddPoint(start, true);
}

}  // namespace

qePolygon* qePolygonOperator::OffsetPolygon(qePolygon* source, qePolygon* destination,
                                            int32_t arcMode, double distance) {
  if (source == nullptr || destination == nullptr) return nullptr;

  qePolygon circleCopy;
  if (source->IsCircle()) {
    // The chords of a circle are cut from the source, which the offset circle
    // replaces when both are one polygon: keep a copy to cut from.
    if (arcMode != 0 && source == destination) {
      circleCopy = *source;
      source = &circleCopy;
    }
    OffsetCircle(*source, *destination, distance);
    if (arcMode == 0) return destination;
  }

  const bool closedHere = !source->IsCircle() && source->IsOpen();
  if (closedHere) source->Close();
  source->RemoveRedundantPoints();

  // One scratch list per thread, grown to the largest outline seen, spares
  // the allocation on every call (the board writers offset every fill).
  static thread_local qeContainerVector<qePoint> points;
  const int32_t n = PointList(*source, arcMode, points);
  if (n < 3) {
    if (closedHere) source->RemoveClosingPoint();
    return nullptr;
  }
  const int32_t code = source->GetPointListOrientation(points, n);

  destination->RemoveAll();
  // The last point repeats the first and gets no corner of its own.
  for (int32_t i = 0; i <= n - 2; ++i) {
    const int32_t previous = i == 0 ? n - 2 : i - 1;
    qePoint corner;
    if (OffsetCorner(points.GetAt(previous), points.GetAt(i), points.GetAt(i + 1), code, distance,
                     corner))
      destination->AddPoint(corner, true);
  }

  if (closedHere) source->RemoveClosingPoint();
  if (destination->GetCount() < 3) {
    // Every corner but one or two vanished: nothing of the area is left.
    destination->RemoveAll();
    return destination;
  }
  if (!closedHere) destination->Close();
  if (arcMode == 0 && destination->HasArcs()) {
    // The bounds grew with the old radii while the corners were appended.
    ResizeArcs(*destination);
    destination->UpdateBounds();
  }
  return destination;
}

}  // namespace qeLibrary
