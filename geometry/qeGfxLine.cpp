/*
 * Copies, transforms, archives and hit-tests a straight stroked line. Write and Read must go
 * through the same fields in the same order, and both let the archive version decide whether a
 * style follows the width. qeReadOptionalGfxLine expects a presence word before the record and
 * leaves the rest to Read.
 */
#include "geometry/qeGfxLine.h"

#include <cmath>

#include "foundation/qeArchive.h"
#include "geometry/qeTransform.h"

namespace qeLibrary {

qeGfxLine* qeGfxLine::Clone() const {
  // The style goes with the copy too: a cloned segment written back out
  // must not lose it.
  return new qeGfxLine(*this);
}

void qeGfxLine::Reset() {
  width = 0;
  style = 0;
}

void qeGfxLine::Transform(const qeTransform& transform) {
  for (qePoint* p : {&start, &end}) {
    const double radius = p->r;
    transform.TransformPoint(p);
    p->r = radius;
  }
  width = std::fabs(width * transform.scaleX);
}

void qeGfxLine::Write(qeArchive& archive) const {
  archive.WriteLine(*this);
  archive << width;
  if (archive.GetVersion() >= QE_ARCHIVE_VERSION_LINE_STYLE) archive << style;
}

void qeGfxLine::Read(qeArchive& archive) {
  archive.ReadPoint(start);
  archive.ReadPoint(end);
  archive.ReadCoordinates(&width, 1);
  if (archive.GetVersion() >= QE_ARCHIVE_VERSION_LINE_STYLE) archive >> style;
}

qeRect qeGfxLine::GetRect() const {
  if (start.IsArc()) return start.GetCircleRect();
  if (end.IsArc()) return end.GetCircleRect();
  return qeRect(start.x, start.y, end.x, end.y);
}

bool qeGfxLine::HitTestPoint(double lineWidth, double viewScale, const qePoint& point,
                             bool applyMinimum) const {
  if (applyMinimum) {
    const double scale = std::fabs(viewScale);
    // At scale 4 a width of 2 is 8 pixels, so it becomes 5 units and the hit reaches 2.5 from the
    // segment. Scale 0 would divide by zero and takes 0.01 instead.
    if (lineWidth * scale < 20) lineWidth = scale == 0 ? 0.01 : 20 / scale;
  }
  return qeIsLessOrEqual(qeDistanceToSegment(point.x, point.y, start, end, true), lineWidth / 2);
}

qeArchive& qeReadOptionalGfxLine(qeArchive& archive, qeGfxLine*& line) {
  uint32_t present = 0;
  archive >> present;
  // With no line in the archive the pointer stays as it was: an existing line is neither deleted
  // nor reset.
  if (present == 0 || archive.HasFailed()) return archive;
  if (line == nullptr) line = new qeGfxLine;
  line->Read(archive);
  return archive;
}

}  // namespace qeLibrary
