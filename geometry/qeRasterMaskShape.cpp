// Shapes on the grid: painting a shape with its voids and stroke, stroking
// outlines with thick segments and arcs, and tracing a shape to test it.
#include <algorithm>
#include <cmath>

#include "geometry/qeGeomFunc.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qeGfxThickArc.h"
#include "geometry/qeRasterMask.h"
#include "geometry/qeRectClipper.h"

namespace qeLibrary {

namespace {

// Grid coordinates far outside the grid are pulled in to this range so
// that every conversion to an integer is defined; cells out there are
// never set anyway.
constexpr double kCellLimit = 1 << 30;

int32_t ToCell(double v) {
  // Written as a negation so that a NaN also ends up at the lower limit instead of reaching the
  // cast.
  if (!(v > -kCellLimit)) return static_cast<int32_t>(-kCellLimit);
  if (v > kCellLimit) return static_cast<int32_t>(kCellLimit);
  // The cast truncates towards zero: 3.9 becomes 3, and -0.5 becomes 0 rather than -1.
  return static_cast<int32_t>(v);
}

qeRect Grown(const qeRect& rect, double by) {
  qeRect r(rect);
  r.Inflate(by, by, 0);
  return r;
}

// Both sides must be short; a sliver of 1 by 5 cells is still drawn in full.
bool IsUnderTwoCells(const qeRect& gridRect) {
  return gridRect.GetWidth() < 2 && gridRect.GetHeight() < 2;
}

}  // namespace

// Applies the 2 x 3 matrix row by row, with m[2] and m[5] as the offsets. Only x and y are carried
// over, so a radius has to be scaled separately by m_scale.
qePoint qeRasterMask::IToGrid(const qePoint& p) const {
  const double* m = m_transform.m;
  return qePoint(m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5]);
}

// A circle is either one vertex that holds the centre and radius, or a start point followed by the
// arc centre at index 1.
qePoint qeRasterMask::ICircleCentre(const qePolygon& circle) const {
  return circle.GetAt(circle.GetCount() == 1 ? 0 : 1);
}

// Clips the scratch points in place and then converts them. The window is in world units, so
// clipping has to come first, and AddShape must have set m_window for the current shape.
int32_t qeRasterMask::IClipAndTransform(int32_t count) {
  if (count < 1) return 0;
  qeRectClipper clipper(m_window.GetMinX(), m_window.GetMinY(), m_window.GetHeight(),
                        m_window.GetWidth());
  const int32_t n = clipper.Clip(m_points, count, m_points);
  for (int32_t i = 0; i < n; ++i) {
    qePoint& p = m_points.GetAt(i);
    const qePoint g = IToGrid(p);
    p.x = g.x;
    p.y = g.y;
  }
  m_nPoints = n;
  return n;
}

int32_t qeRasterMask::IPreparePolygon(const qePolygon& polygon) {
  int32_t count = 0;
  polygon.FlattenArcsByRadius(m_scale, &m_points, count);
  return IClipAndTransform(count);
}

void qeRasterMask::IFillPoints(int32_t count, bool hole) {
  if (count < 1) return;
  double minX = m_points.GetAt(0).x, maxX = minX, minY = m_points.GetAt(0).y, maxY = minY;
  for (int32_t i = 1; i < count; ++i) {
    const qePoint& p = m_points.GetAt(i);
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // FillPolygon takes the right and top bounds as exclusive: points from y 2.3 to 5.8 give the
  // bounds 2 and 5, so rows 2 to 4 are scanned.
  FillPolygon(m_points, count, ToCell(minX), ToCell(minY), ToCell(maxX), ToCell(maxY), hole);
}

// DrawLine leaves out its end cell, so a joint is normally set once, as the start of the next
// line. This matters in test mode, where a cell visited twice is counted twice.
void qeRasterMask::IDrawChain(int32_t count, bool closed) {
  for (int32_t i = 1; i < count; ++i) {
    const qePoint& a = m_points.GetAt(i - 1);
    const qePoint& b = m_points.GetAt(i);
    DrawLine(a.x, a.y, b.x, b.y);
  }
  if (closed && count > 1) {
    const qePoint& a = m_points.GetAt(count - 1);
    const qePoint& b = m_points.GetAt(0);
    DrawLine(a.x, a.y, b.x, b.y);
  }
}

void qeRasterMask::AddShape(const qeGfxShape* shape, bool filled) {
  if (shape == nullptr || m_cells.empty()) return;
  const qePolygon* outline = shape->GetOutline();
  if (outline == nullptr || outline->GetCount() == 0) return;
  const double width = shape->width, half = width / 2;
  // IClipAndTransform reads this window, so it is set before any points are prepared. Its margin
  // grows with the stroke width.
  m_window = m_area;
  m_window.Inflate(3, 3, 1);
  m_window.Inflate(width, width, 0);
  const qeRect bounds = Grown(outline->GetBounds(), half);
  if (!qeIsRectOverlapping(bounds, m_window)) return;

  // Shapes smaller than 2 x 2 cells are one cell.
  const qeRect gridBounds = m_transform.GetTransformedRect(bounds);
  if (IsUnderTwoCells(gridBounds)) {
    SetCell(ToCell(gridBounds.GetMinX()), ToCell(gridBounds.GetMinY()), false);
    // Such a shape is finished here; its voids and stroke are not drawn.
    return;
  }
  // Voids first, as holes that the region's own cells then leave alone;
  // circular outlines (rings among them) keep their voids too.
  const qeContainerVector<qePolygon*>& voids = shape->GetVoids();
  for (int32_t i = 0; i < voids.GetCount(); ++i) {
    const qePolygon* hole = voids.GetAt(i);
    if (hole == nullptr || hole->GetCount() == 0) continue;
    if (qeIsRectOverlapping(Grown(hole->GetBounds(), half), m_window)) IAddVoid(*hole, half, width);
  }
  if (outline->IsCircle()) {
    IAddCircleShape(*outline, filled, half);
    return;
  }
  if (filled) IFillPoints(IPreparePolygon(*outline), false);
  // The filled stroke leaves out the top and right bounds of its scan, so the boundary pass then
  // paints the cells under the stroke's edge as well.
  DrawOutline(*outline, MODE_FILL, width);
  DrawOutline(*outline, MODE_BOUNDARY, width);
}

void qeRasterMask::IAddCircleShape(const qePolygon& outline, bool filled, double half) {
  const qePoint c = ICircleCentre(outline);
  const double r = std::fabs(c.r);
  const qePoint g = IToGrid(c);
  // The small addition keeps a product that rounding left just under a whole number from losing a
  // cell: 11.99999999999 becomes 12, not 11.
  const int32_t cx = ToCell(g.x + 1e-10), cy = ToCell(g.y + 1e-10);
  if (filled) {
    DrawCircle(cx, cy, ToCell(m_scale * (r + half) + 1e-10), true, false);
    return;
  }
  // The ring of the stroke: the inside as a hole, then the outer disc,
  // which leaves the hole cells alone. A stroke that covers the centre
  // leaves no hole.
  if (r - half > 0) DrawCircle(cx, cy, ToCell(m_scale * (r - half)), true, true);
  // The outer edge goes through the clipper as a point list. With radius 5, half width 1 and scale
  // 10, the hole above has a radius of 40 cells and this edge lies 60 cells from the centre.
  const qePoint outer(c.x, c.y, 0, r + half);
  const qePoint start(c.x + r + half, c.y);
  int32_t k = 0;
  qePutPoint(m_points, k, start.x, start.y);
  outer.GetArcPointsByRadius(start, start, m_scale, m_points, k);
  qePutPoint(m_points, k, start.x, start.y);
  IFillPoints(IClipAndTransform(k), false);
}

void qeRasterMask::IAddVoid(const qePolygon& hole, double half, double width) {
  const qeRect gridBounds = m_transform.GetTransformedRect(Grown(hole.GetBounds(), half));
  if (IsUnderTwoCells(gridBounds)) {
    SetCell(ToCell(gridBounds.GetMinX()), ToCell(gridBounds.GetMinY()), true);
    return;
  }
  if (hole.IsCircle()) {
    const qePoint c = ICircleCentre(hole);
    const qePoint g = IToGrid(c);
    // The stroke narrows the void: radius 5, half width 1 and scale 10 leave a hole with a radius
    // of 40 cells.
    const double radius = std::fabs(m_scale * (std::fabs(c.r) - half));
    DrawCircle(ToCell(g.x), ToCell(g.y), ToCell(radius), true, true);
    return;
  }
  DrawOutline(hole, MODE_FILL, width);
  // SetCell writes a hole over whatever the cell held, so the void's inside becomes a hole even
  // where the stroke has just been painted.
  IFillPoints(IPreparePolygon(hole), true);
}

// Walks the vertices as segments and arcs. In P0 P1 C P2 the segment P0 P1 comes first, then the
// arc from P1 round C to P2, and the walk goes on from P2.
void qeRasterMask::DrawOutline(const qePolygon& polygon, int mode, double width) {
  if (polygon.GetCount() <= 1) return;
  using Node = qeNodeLinear<qePoint>;
  for (const Node* n = polygon.GetVertices().GetHead(); n != nullptr && n->next != nullptr;) {
    const Node* next = n->next;
    if (next->value.IsArc()) {
      // An arc centre with nothing after it ends the walk.
      if (next->next == nullptr) break;
      IDrawThickArc(n->value, next->value, next->next->value, width, mode);
      n = next->next;
      continue;
    }
    IDrawThickSegment(n->value, next->value, width, mode);
    n = next;
  }
}

void qeRasterMask::IDrawThickSegment(const qePoint& a, const qePoint& b, double width, int mode) {
  if (std::fabs(a.x - b.x) < QE_TOLERANCE && std::fabs(a.y - b.y) < QE_TOLERANCE) return;
  qeRect near = m_area;
  near.Inflate(3, 3, 1);
  qeLine piece;
  // Clipping comes before the conversion because ToCell limits each coordinate on its own, which
  // would change the direction of a very long segment.
  if (!qeClipSegment(qeLine(a, b), near.GetMinX(), near.GetMaxX(), near.GetMinY(), near.GetMaxY(),
                     2 * width, piece))
    return;
  const qePoint ga = IToGrid(piece.start), gb = IToGrid(piece.end);
  const int32_t x1 = ToCell(ga.x), y1 = ToCell(ga.y), x2 = ToCell(gb.x), y2 = ToCell(gb.y);
  // Painting adds one cell to the half width so that neighbouring strokes
  // close up; tracing stays on the stroke's own boundary.
  const int32_t k = std::min(ToCell(m_scale * width / 2), 4 * MAX_SIDE) + (m_nTestMode == 0 ? 1 : 0);
  if (k > 0 && mode != MODE_CENTRE)
    DrawCapsule(x1, y1, x2, y2, k, mode == MODE_FILL);
  else
    DrawLine(x1, y1, x2, y2);
}

void qeRasterMask::IDrawThickArc(const qePoint& start, const qePoint& centre, const qePoint& end,
                                 double width, int mode) {
  // An arc that ends where it starts is taken as a full turn, not as an arc with no length.
  if (start.IsNear(QE_TOLERANCE, end)) {
    IDrawFullCircle(centre, width, mode);
    return;
  }
  int32_t k = 0;
  // A stroke under two cells wide is reduced to its centre line; a wider one gets a point list
  // around both of its sides.
  if (mode == MODE_CENTRE || m_scale * width < 2) {
    qePutPoint(m_points, k, start.x, start.y);
    centre.GetArcPointsByRadius(start, end, m_scale, m_points, k);
    qePutPoint(m_points, k, end.x, end.y);
  } else {
    k = qeBuildThickArc(start, centre, end, width / 2, qeArcCut{0, m_scale}, m_points);
  }
  for (int32_t i = 0; i < k; ++i) {
    qePoint& p = m_points.GetAt(i);
    const qePoint g = IToGrid(p);
    p.x = g.x;
    p.y = g.y;
  }
  m_nPoints = k;
  // Uses the same width limit as above, so a bare centre line is chained and never filled.
  if (mode == MODE_FILL && m_scale * width >= 2)
    IFillPoints(k, false);
  else
    IDrawChain(k, false);
}

void qeRasterMask::IDrawFullCircle(const qePoint& centre, double width, int mode) {
  const double r = std::fabs(centre.r), half = width / 2;
  const qePoint g = IToGrid(centre);
  const int32_t cx = ToCell(g.x), cy = ToCell(g.y);
  if (mode == MODE_BOUNDARY && m_scale * width >= 2) {
    // When the stroke reaches the centre there is no inner edge, and only the outer circle is
    // drawn.
    if (r - half > 0) DrawCircle(cx, cy, ToCell(m_scale * (r - half)), false, false);
    DrawCircle(cx, cy, ToCell(m_scale * (r + half)), false, false);
    return;
  }
  const bool centreLine = mode == MODE_CENTRE || m_scale * width < 2;
  if (!centreLine && r - half > 0) DrawCircle(cx, cy, ToCell(m_scale * (r - half)), true, false);
  const double radius = centreLine ? r : r + half;
  const qePoint start(centre.x + radius, centre.y);
  int32_t k = 0;
  qePoint(centre.x, centre.y, 0, radius).GetArcPointsByRadius(start, start, m_scale, m_points, k);
  for (int32_t i = 0; i < k; ++i) {
    qePoint& p = m_points.GetAt(i);
    const qePoint gp = IToGrid(p);
    p.x = gp.x;
    p.y = gp.y;
  }
  m_nPoints = k;
  // The start point is not put into the list separately here, so the chain is asked to close
  // itself.
  if (centreLine)
    IDrawChain(k, true);
  else
    IFillPoints(k, false);
}

// Reuses the drawing code as a probe: in test mode SetCell paints nothing but adds 1 for a cell
// without the current label and takes off 1 for a cell with it. Above 10 the trace stops for good,
// so eleven outside cells at the start decide the answer whatever follows.
bool qeRasterMask::TestShape(const qeGfxShape* shape) {
  if (shape == nullptr || m_cells.empty()) return false;
  m_nTestMode = 1;
  m_nTestCounter = 0;
  m_bTestStopped = false;
  const qePolygon* outline = shape->GetOutline();
  if (outline != nullptr) DrawOutline(*outline, MODE_BOUNDARY, shape->width);
  // The tolerance depends on the last point list built: 8 points allow a counter of up to 4. A
  // trace with 12 cells inside and 3 outside ends at -9 and passes.
  const bool inside = !m_bTestStopped && m_nPoints / 2 >= m_nTestCounter;
  // Both flags must be cleared, or a later AddShape would count cells instead of painting them, or
  // set none at all.
  m_nTestMode = 0;
  m_bTestStopped = false;
  return inside;
}

}  // namespace qeLibrary
