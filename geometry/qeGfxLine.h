// A straight line with a width and a style value: the geometry of net
// segments, wires, guides and drawn lines. Design objects derive from it as
// a second base.
#pragma once

#include <cstdint>

#include "geometry/qeLine.h"
#include "geometry/qeRect.h"

namespace qeLibrary {

class qeArchive;
class qeTransform;

// Archives from this version on carry the style of a line.
constexpr uint32_t QE_ARCHIVE_VERSION_LINE_STYLE = 20190201;

class qeGfxLine : public qeLine {
 public:
  qeGfxLine() = default;
  qeGfxLine(const qeGfxLine&) = default;
  qeGfxLine& operator=(const qeGfxLine&) = default;
  ~qeGfxLine() override = default;

  // A new line with both end points, the width and the style; caller owns it.
  virtual qeGfxLine* Clone() const;
  // Width and style 0; the points stay.
  virtual void Reset();
  // Both end points through the matrix (z and radius kept);
  // width = |width x scale x|.
  virtual void Transform(const qeTransform& transform);
  // Points as eight doubles, the width, and the style from
  // QE_ARCHIVE_VERSION_LINE_STYLE on.
  virtual void Write(qeArchive& archive) const;
  // The width is a 4-byte float before archive version 20190324.
  virtual void Read(qeArchive& archive);

  // The rectangle of the line as drawn: an arc vertex at the start (else at
  // the end) gives its circle's rectangle; otherwise the corners are the
  // two end points as stored.
  qeRect GetRect() const;

  // Whether `point` lies within width / 2 of the segment (or within the
  // tolerance of it). With `applyMinimum`, a width under 20 pixels at
  // `viewScale` (pixels per unit) counts as 20 pixels. Callers pass the
  // line's own width.
  bool HitTestPoint(double lineWidth, double viewScale, const qePoint& point, bool applyMinimum) const;

  double width = 0;
  // Carried for the formats; not interpreted here.
  int32_t style = 0;
};

// Reads a 32-bit presence word; when it is not 0, creates the line if the
// pointer is null (the caller owns it) and reads it.
qeArchive& qeReadOptionalGfxLine(qeArchive& archive, qeGfxLine*& line);

}  // namespace qeLibrary
