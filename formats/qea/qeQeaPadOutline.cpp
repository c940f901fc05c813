/*
 * Turns a pad record into a closed polygon, and answers two smaller questions about padstacks and
 * component angles. Each outline builder reduces the record to a Box of half sizes and edges,
 * lists its vertices counter-clockwise and ends on the first vertex again, so the outline closes.
 */
#include "formats/qea/qeQeaPadOutline.h"

#include <cmath>
#include <initializer_list>

#include "geometry/qeMath.h"

namespace qeLibrary {

namespace {

// Members initialize in declaration order, so the centre and half sizes must stay ahead of the
// edges computed from them. A 60 by 20 pad with nOffX 5 gives cx -5, w 30, left -35 and right 25.
struct Box {
  double cx, cy, w, h, c, left, right, bottom, top;
  explicit Box(const stPADLIB_QEA& pad)
      : cx(-pad.nOffX), cy(-pad.nOffY), w(pad.nWidth / 2), h(pad.nHeight / 2), c(pad.nCorner),
        left(cx - w), right(cx + w), bottom(cy - h), top(cy + h) {}
};

qePolygon* Make(std::initializer_list<qePoint> vertices) {
  auto* polygon = new qePolygon();
  for (const qePoint& v : vertices) polygon->AddPoint(v, false);
  polygon->UpdateBounds();
  return polygon;
}

qePoint V(double x, double y, double r = 0) { return qePoint(x, y, 0, r); }

}  // namespace

// Each corner centre carries c as its radius: on an unshifted 40 by 20 pad with corner 5, (15,
// -10) turns about (15, -5) to (20, -5). The vertices keep their order only while c is at most
// half the shorter side.
qePolygon* qeQeaBuildRadiusRect(const stPADLIB_QEA& pad) {
  const Box b(pad);
  const double c = b.c;
  return Make({V(b.left + c, b.bottom), V(b.right - c, b.bottom), V(b.right - c, b.bottom + c, c),
               V(b.right, b.bottom + c), V(b.right, b.top - c), V(b.right - c, b.top - c, c),
               V(b.right - c, b.top), V(b.left + c, b.top), V(b.left + c, b.top - c, c),
               V(b.left, b.top - c), V(b.left, b.bottom + c), V(b.left + c, b.bottom + c, c),
               V(b.left + c, b.bottom)});
}

qePolygon* qeQeaBuildChamfer(const stPADLIB_QEA& pad) {
  const Box b(pad);
  const double c = b.c;
  return Make({V(b.left + c, b.bottom), V(b.right - c, b.bottom), V(b.right, b.bottom + c),
               V(b.right, b.top - c), V(b.right - c, b.top), V(b.left + c, b.top), V(b.left, b.top - c),
               V(b.left, b.bottom + c), V(b.left + c, b.bottom)});
}

qePolygon* qeQeaBuildFinger(const stPADLIB_QEA& pad) {
  const Box b(pad);
  // The longer direction decides which end is rounded; a square pad takes the second branch.
  if (qeIsGreater(pad.nHeight, pad.nWidth)) {
    // A semicircle of radius w closes the top.
    return Make({V(b.left, b.bottom), V(b.right, b.bottom), V(b.right, b.top - b.w),
                 V(b.cx, b.top - b.w, b.w), V(b.left, b.top - b.w), V(b.left, b.bottom)});
  }
  // A semicircle of radius h closes the right end.
  return Make({V(b.left, b.top), V(b.left, b.bottom), V(b.right - b.h, b.bottom), V(b.right - b.h, b.cy, b.h),
               V(b.right - b.h, b.top), V(b.left, b.top)});
}

bool qeQeaIsTopBottomPadSame(const stSTACKLIB_QEA& stack) {
  const stPAD_QEA* top = nullptr;
  const stPAD_QEA* bottom = nullptr;
  for (int32_t i = 0; i < stack.pads.GetCount(); ++i) {
    const stPAD_QEA& pad = stack.pads.GetAt(i);
    // The last record on a layer wins if several share it.
    if (pad.eLayer == 1) top = &pad;
    if (pad.eLayer == 4094) bottom = &pad;
  }
  if (top == nullptr && bottom == nullptr) return true;
  return top != nullptr && bottom != nullptr && top->strGeom == bottom->strGeom;
}

double qeQeaComponentAngle(double angle, bool mirrored) {
  if (mirrored) angle += 180;
  // Taking 360 from infinity leaves infinity, so the loop below would not end; NaN becomes 0 here
  // too.
  if (!std::isfinite(angle)) return 0;
  angle = qeDropWholeTurns(angle);
  while (qeIsGreaterOrEqual(angle, 360)) angle -= 360;
  return angle;
}

}  // namespace qeLibrary
