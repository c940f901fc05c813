// 2D affine transform: placement of instances, view mapping and the moves
// and rotations of the format readers, with the free point rotations.
//
// Composition post-multiplies (M becomes M x A): the operation composed last
// acts first on a point, so Translate(p), then a mirror, then Rotate places
// an object defined about its own origin at p.
#pragma once

#include <cmath>

#include "geometry/qePoint.h"
#include "geometry/qeRect.h"

namespace qeLibrary {

class qePolygon;

class qeTransform {
 public:
  qeTransform() = default;

  // Counter-clockwise by degrees; whole degrees use the exact table.
  void Rotate(double angle);
  // A negative factor mirrors; callers mirror in x with Scale(-1, 1).
  void Scale(double sx, double sy);
  void Scale(double s) { Scale(s, s); }
  void Translate(double dx, double dy);
  void Translate(const qePoint& p) { Translate(p.x, p.y); }
  // Replaces the matrix, without composing, by x' = a x + b y + e,
  // y' = c x + d y + f. Scale and angle keep their values.
  void SetMatrix(double a, double b, double c, double d, double e, double f);

  // x and y through the matrix; an arc radius is multiplied by scale x, so a
  // mirror in x turns the arc direction. Null is ignored.
  // Inline: drawing transforms every vertex it meets.
  void TransformPoint(qePoint* point) const {
    if (point == nullptr) return;
    const double x = m[0] * point->x + m[1] * point->y + m[2];
    const double y = m[3] * point->x + m[4] * point->y + m[5];
    point->x = x;
    point->y = y;
    if (point->IsArc()) point->r *= scaleX;
  }
  void TransformPoint(qePoint& point) const { TransformPoint(&point); }
  qePoint GetTransformedPoint(const qePoint& point) const {
    qePoint p(point);
    TransformPoint(&p);
    return p;
  }
  // The normalised box of the four mapped corners.
  void TransformRect(qeRect& rect) const;
  qeRect GetTransformedRect(const qeRect& rect) const;
  // Every vertex through TransformPoint, then the bounds recomputed. Null is
  // ignored.
  void TransformPolygon(qePolygon* polygon) const;
  // A new polygon of the transformed vertices (empty for null); the caller
  // owns it.
  qePolygon* GetTransformedPolygon(const qePolygon* polygon) const;
  // A new polygon of the four mapped corners, for its bounds; the caller
  // owns it.
  qePolygon* TransformRectToPolygon(const qeRect& rect) const;
  // The inverse mapping: inverted matrix (identity when singular), angle
  // 360 - angle and reciprocal scales, so radii map back too.
  qeTransform GetInverse() const;
  void InverseTransformPoint(qePoint* point) const;
  void InverseTransformPoint(qePoint& point) const { InverseTransformPoint(&point); }
  // |scale x|: sizes line widths under the transform.
  double GetScaleX() const { return std::fabs(scaleX); }

  // Product of the x (y) factors applied; negative after an odd number of
  // mirrors.
  double scaleX = 1;
  double scaleY = 1;
  // Sum of the rotations applied, in degrees, not folded.
  double angle = 0;
  // Row by row; the third row stays (0, 0, 1).
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// In place about the origin (or the given centre), by degrees.
void qeRotatePoint(qePoint& point, double angle);
void qeRotatePointAbout(qePoint& point, double angle, const qePoint& center);
void qeRotatePointAboutXY(qePoint& point, double angle, double cx, double cy);
void qeMovePoint(qePoint& point, double dx, double dy);
// Every vertex's x and y (radii unchanged), then the bounds recomputed; null
// is ignored.
void qeRotatePolygonAbout(qePolygon* polygon, double angle, double cx, double cy);
void qeRotatePolygon(qePolygon* polygon, double angle);
void qeMovePolygon(qePolygon* polygon, double dx, double dy);
void qeMovePolygonByPoint(qePolygon* polygon, const qePoint& by);

}  // namespace qeLibrary
