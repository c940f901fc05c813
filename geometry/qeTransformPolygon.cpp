// Transforms, rotations and moves of whole polygons.
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"

namespace qeLibrary {

// Changes the points in place through their nodes; a null polygon is left alone.
void qeTransform::TransformPolygon(qePolygon* polygon) const {
  if (polygon == nullptr) return;
  for (auto it = polygon->GetPointIterator(); it.GetNode() != nullptr; it++)
    TransformPoint(it.GetNode()->value);
  // The loop wrote to the nodes directly, so the bounds are brought up to date once, after the
  // last point.
  polygon->UpdateBounds();
}

// Never gives null: a null polygon yields a new empty one. The caller owns the result.
qePolygon* qeTransform::GetTransformedPolygon(const qePolygon* polygon) const {
  qePolygon* out = new qePolygon;
  if (polygon != nullptr)
    for (auto it = polygon->GetPointIterator(); it.GetNode() != nullptr; it++)
      out->AddPoint(GetTransformedPoint(it.GetNode()->value), false);
  out->UpdateBounds();
  return out;
}

// The corners go in order around the rectangle, so neighbouring points share a side and a turned
// rectangle keeps its true outline. The caller owns the result.
qePolygon* qeTransform::TransformRectToPolygon(const qeRect& rect) const {
  qePolygon* out = new qePolygon;
  for (const qePoint& corner :
       {rect.GetTopLeft(), rect.GetTopRight(), rect.GetBottomRight(), rect.GetBottomLeft()})
    out->AddPoint(GetTransformedPoint(corner), true);
  return out;
}

void qeRotatePolygonAbout(qePolygon* polygon, double angle, double cx, double cy) {
  if (polygon == nullptr) return;
  for (auto it = polygon->GetPointIterator(); it.GetNode() != nullptr; it++)
    qeRotatePointAboutXY(it.GetNode()->value, angle, cx, cy);
  polygon->UpdateBounds();
}

// Turns about the origin, not the polygon's own centre: a point at (10, 0) given a quarter turn
// ends up on the y axis.
void qeRotatePolygon(qePolygon* polygon, double angle) {
  qeRotatePolygonAbout(polygon, angle, 0, 0);
}

void qeMovePolygon(qePolygon* polygon, double dx, double dy) {
  if (polygon == nullptr) return;
  for (auto it = polygon->GetPointIterator(); it.GetNode() != nullptr; it++)
    qeMovePoint(it.GetNode()->value, dx, dy);
  polygon->UpdateBounds();
}

// The offsets are passed on as values, so `by` may be one of the polygon's own points.
void qeMovePolygonByPoint(qePolygon* polygon, const qePoint& by) {
  qeMovePolygon(polygon, by.x, by.y);
}

}  // namespace qeLibrary
