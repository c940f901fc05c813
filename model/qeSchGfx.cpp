/*
 * Implements the archive records, resets, transforms, scaling, copies and bound boxes of labels,
 * dots and shapes. Each Write puts the qeObjCad record first and the class's own data after it,
 * and Read must take them in the same order. Every Scale ends by recomputing the bound box, since
 * picking and the boxes of containers rely on it.
 */
#include "model/qeSchGfx.h"

#include <algorithm>
#include <cmath>

#include "foundation/qeArchive.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"

namespace qeLibrary {

// ---------------------------------------------------------------- labels

void qeSchLabel::Write(qeArchive& archive) const {
  qeObjCad::Write(archive);
  qeGfxLabel::Write(archive);
  // No count is stored, so changing the array's length would change the archive layout.
  for (int32_t v : values) archive << v;
}

void qeSchLabel::Read(qeArchive& archive) {
  qeObjCad::Read(archive);
  qeGfxLabel::Read(archive);
  for (int32_t& v : values) archive >> v;
}

void qeSchLabel::Reset() {
  qeObjCad::Reset();
  qeGfxLabel::Reset();
  // Set again after both base resets, because casts elsewhere depend on this code.
  SetTypeCode(QE_TYPE_SCHLABEL);
  for (int32_t& v : values) v = 0;
}

void qeSchLabel::Transform(const qeTransform& transform) { qeGfxLabel::Transform(transform); }

void qeSchLabel::XUpdateBoundBox() {
  // Must come first: it fills the frame that the box is taken from.
  EstimateTextFrame();
  const qeRect& f = frame;
  SetBoundBox(qeRect(f.GetMinX(), f.GetMinY(), f.GetMaxX(), f.GetMaxY()));
}

void qeSchLabel::Scale(double factor) {
  position.x *= factor;
  position.y *= factor;
  spacing *= factor;
  charHeight *= factor;
  charWidth *= factor;
  extraLength *= factor;
  strokeWidth *= factor;
  XUpdateBoundBox();
}

qeSchLabel* qeSchLabel::Clone() const {
  auto* copy = new qeSchLabel();
  copy->XCopySch(*this, false);
  // The qualified call copies the label half; XCopySch above covers the schematic base.
  copy->qeGfxLabel::CopyFrom(*this);
  for (int i = 0; i < 3; ++i) copy->values[i] = values[i];
  return copy;
}

// ---------------------------------------------------------------- dots

void qeSchDot::Write(qeArchive& archive) const {
  qeObjCad::Write(archive);
  archive.WritePoint(position);
  archive << diameter;
}

void qeSchDot::Read(qeArchive& archive) {
  qeObjCad::Read(archive);
  archive.ReadPoint(position);
  archive.ReadCoordinates(&diameter, 1);
}

void qeSchDot::Reset() {
  qeObjCad::Reset();
  SetTypeCode(QE_TYPE_SCHDOT);
  position.x = 0;
  position.y = 0;
}

void qeSchDot::Transform(const qeTransform& transform) {
  transform.TransformPoint(position);
  // A mirroring transform has a negative scale, and the diameter must not turn negative: 0.05 at a
  // scale x of -2 becomes 0.1. Scale y is ignored, so the dot stays round.
  diameter *= std::fabs(transform.scaleX);
  XUpdateBoundBox();
}

void qeSchDot::XUpdateBoundBox() {
  const double h = diameter / 2;
  // A dot at (1, 1) with diameter 0.05 gets the box from 0.975 to 1.025 both ways.
  SetBoundBox(qeRect(position.x - h, position.y - h, position.x + h, position.y + h));
}

void qeSchDot::Scale(double factor) {
  position.x *= factor;
  position.y *= factor;
  XUpdateBoundBox();
}

qeSchDot* qeSchDot::Clone() const {
  auto* copy = new qeSchDot();
  copy->XCopySch(*this, false);
  copy->position = position;
  return copy;
}

// ---------------------------------------------------------------- shapes

void qeSchShape::Write(qeArchive& archive) const {
  qeObjCad::Write(archive);
  qeGfxShape::Write(archive);
  archive << value;
}

void qeSchShape::Read(qeArchive& archive) {
  qeObjCad::Read(archive);
  qeGfxShape::Read(archive);
  archive >> value;
}

void qeSchShape::Reset() {
  qeObjCad::Reset();
  qeGfxShape::Reset();
  SetTypeCode(QE_TYPE_SCHSHAPE);
  value = 0;
}

void qeSchShape::XUpdateBoundBox() {
  qeRect box;
  if (const qePolygon* outline = GetOutline(); outline != nullptr) {
    // Arcs as chords, 20 per full circle, like the drawing.
    qeContainerVector<qePoint> points;
    points.Allocate(1000);
    int32_t count = 0;
    // FlattenArcs reports the number of points in count, and the loop below goes by that number.
    outline->FlattenArcs(20, &points, count);
    for (int32_t i = 0; i < count; ++i) {
      const qePoint& p = points.GetAt(i);
      // The first point seeds the box, so the extent does not depend on the default rectangle.
      if (i == 0) {
        box = qeRect(p.x, p.y, p.x, p.y);
        continue;
      }
      box.x1 = std::min(box.x1, p.x);
      box.y1 = std::min(box.y1, p.y);
      box.x2 = std::max(box.x2, p.x);
      box.y2 = std::max(box.y2, p.y);
    }
  }
  // Without an outline or without points this is still the default rectangle.
  SetBoundBox(box);
}

void qeSchShape::Scale(double factor) {
  if (qePolygon* outline = GetOutline(); outline != nullptr) {
    for (int32_t i = 0; i < outline->GetCount(); ++i) {
      qePoint& p = outline->GetAt(i);
      p.x *= factor;
      p.y *= factor;
      p.r *= factor;
      p.z = 0;
    }
    // The vertices were changed in place through GetAt, so the polygon has to bring its own bounds
    // up to date.
    outline->UpdateBounds();
  }
  XUpdateBoundBox();
}

qeSchShape* qeSchShape::Clone() const {
  auto* copy = new qeSchShape();
  copy->XCopySch(*this, false);
  copy->qeGfxShape::CopyFrom(*this);
  return copy;
}

}  // namespace qeLibrary
