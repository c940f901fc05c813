// Clipping of closed point runs and of segments to axis-parallel rectangles.
//
// qeRectClipper is a Sutherland-Hodgman clipper built as a chain of four
// edge stages (right, bottom, left, top) that pass each vertex on as soon as
// it is known, so a whole outline is clipped in one pass with no
// intermediate lists. The result goes into a caller's point vector whose
// slots are reused, so that a renderer can keep one large vector and clip
// without allocating.
//
// A vertex on the left or bottom edge is inside, one on the right or top
// edge outside. An outline that crosses an edge several times stays one
// polygon that runs along the edge between the crossings.
#pragma once

#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "geometry/qeLine.h"
#include "geometry/qePoint.h"

namespace qeLibrary {

class qeRectClipper {
 public:
  // The rectangle as its lower-left corner and its extents (left = smaller
  // x, bottom = smaller y).
  qeRectClipper(double left, double bottom, double height, double width);
  qeRectClipper(const qeRectClipper&) = delete;
  qeRectClipper& operator=(const qeRectClipper&) = delete;
  virtual ~qeRectClipper() = default;

  // Clips the closed outline of the first count input points (the edge from
  // the last back to the first is implied) and returns the number of points
  // written to output from index 0 on: x and y of existing slots are
  // overwritten, further points appended. output may be the input vector.
  // A clipper serves one outline: build a new one for the next.
  int32_t Clip(const qeContainerVector<qePoint>& input, int32_t count,
               qeContainerVector<qePoint>& output);

 private:
  enum StageId { kRight, kBottom, kLeft, kTop, kStageCount };

  struct Stage {
    double edge = 0;
    bool first = true;
    qePoint firstVertex;
    qePoint previous;
    bool previousInside = false;
  };

  bool IInside(int stage, const qePoint& p) const;
  qePoint ICrossing(int stage, const qePoint& from, const qePoint& to) const;
  void IPush(int stage, const qePoint& p);
  void IEmit(const qePoint& p);

  Stage m_stages[kStageCount];
  int32_t m_nOutput = 0;
  qeContainerVector<qePoint>* m_pOutput = nullptr;
};

// Liang-Barsky clip of a segment to the rectangle x min .. x max, y min ..
// y max grown by margin on every side. False when nothing of the segment
// lies inside (a segment parallel to a side and outside it included);
// otherwise true with the clipped piece in out. Inline: drawing clips every
// line of a frame, and most lie wholly inside and skip all four edges.
inline bool qeClipSegment(const qeLine& segment, double xMin, double xMax, double yMin, double yMax,
                          double margin, qeLine& out) {
  const double x1 = segment.start.x, y1 = segment.start.y;
  const double dx = segment.end.x - x1, dy = segment.end.y - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - (xMin - margin), (xMax + margin) - x1, y1 - (yMin - margin),
                       (yMax + margin) - y1};
  double t0 = 0, t1 = 1;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    // The end the edge would cut lies inside it: the ratio could only be
    // at most 0 (entering) or at least 1 (leaving), which moves neither
    // t0 nor t1, so the division is skipped. Most segments drawn lie
    // wholly inside and skip all four.
    if (p[i] < 0 ? q[i] >= 0 : q[i] >= p[i]) continue;
    const double r = q[i] / p[i];
    if (p[i] < 0) {
      if (r > t1) return false;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return false;
      if (r < t1) t1 = r;
    }
  }
  out = segment;
  out.start.x = x1 + t0 * dx;
  out.start.y = y1 + t0 * dy;
  out.end.x = x1 + t1 * dx;
  out.end.y = y1 + t1 * dy;
  return true;
}

}  // namespace qeLibrary
