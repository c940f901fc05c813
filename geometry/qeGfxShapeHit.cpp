// Picking of shapes: a point against the shape with an on-screen minimum
// stroke, and a rectangle against the shape with its own width.
#include <cmath>

#include "geometry/qeGeomFunc.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qeGfxThickArc.h"

namespace qeLibrary {

namespace {

// Arcs are cut at 20 chords per circle for picking.
constexpr int kPickChordsPerCircle = 20;
// A stroke narrower than this many pixels is picked as if this wide.
constexpr double kMinPickPixels = 20;

// A viewScale of -1 leaves the width as it is, and the sign of any other scale is ignored. At
// scale 4 a width of 2 covers 8 pixels, so 20 / 4 = 5 is returned, while a width of 6 covers 24
// and stays. A scale of 0 must not reach the division and gives 0.01.
double PickWidth(double width, double viewScale) {
  if (viewScale == -1) return width;
  const double scale = std::fabs(viewScale);
  if (width * scale >= kMinPickPixels) return width;
  return scale == 0 ? 0.01 : kMinPickPixels / scale;
}

qeRect Grown(const qeRect& rect, double by) {
  qeRect r(rect);
  r.Inflate(by, by, 0);
  return r;
}

}  // namespace

bool qeGfxShape::HitTestPoint(const qePoint& point, qeContainerVector<qePoint>* scratch,
                              int32_t& scratchCount, bool insideTest, double viewScale) const {
  if (m_pOutline == nullptr || m_pOutline->GetCount() == 0) return false;
  const double half = PickWidth(width, viewScale) / 2;
  const qePolygon& outline = *m_pOutline;

  if (outline.IsPoint()) return outline.GetAt(0).GetDistance(point) <= half;
  double x1, y1, x2, y2;
  if (outline.GetLineEnds(x1, y1, x2, y2))
    return qeDistanceToSegment(point.x, point.y, qePoint(x1, y1), qePoint(x2, y2), true) <= half;

  // The stroke reaches half its width past the outline, so the box must grow by that much before
  // it may reject a point.
  if (!qeIsPointInRect(point, Grown(outline.GetBounds(), half))) return false;
  // Here containment is the whole answer and the edges are not walked.
  if ((outline.IsClosed() && filled != 0) || insideTest)
    return qeIsPointInVertexList(point, outline.GetVertices());
  return IHitEdges(point, half, scratch, scratchCount);
}

// Walks the edges: straight edges by distance, arcs (with a scratch vector)
// as the band of the hit width along them.
bool qeGfxShape::IHitEdges(const qePoint& point, double half, qeContainerVector<qePoint>* scratch,
                           int32_t& scratchCount) const {
  using Node = qeNodeLinear<qePoint>;
  // The walk ends at the last node without joining it to the head, so an edge back to the first
  // vertex counts only if the list repeats that vertex.
  for (const Node* n = m_pOutline->GetVertices().GetHead(); n != nullptr && n->next != nullptr;) {
    const qePoint& from = n->value;
    const Node* next = n->next;
    if (scratch != nullptr && next->value.IsArc() && next->next != nullptr) {
      const qeArcCut cut{kPickChordsPerCircle, 1};
      // Each arc overwrites scratch from index 0, so scratchCount, not the vector's own count,
      // bounds the points of this band.
      scratchCount = qeBuildThickArc(from, next->value, next->next->value, half, cut, *scratch);
      if (qeIsPointInPointList(point, *scratch, 0, scratchCount)) return true;
      // The arc used two nodes; its end point starts the next edge.
      n = next->next;
      continue;
    }
    if (qeDistanceToSegment(point.x, point.y, from, next->value, true) <= half) return true;
    n = next;
  }
  return false;
}

bool qeGfxShape::HitTestRect(const qeRect& rect, qeContainerVector<qePoint>* scratch,
                             int32_t& scratchCount) const {
  if (m_pOutline == nullptr || m_pOutline->GetCount() == 0) return false;
  const qePolygon& outline = *m_pOutline;
  if (outline.GetCount() == 1) return qeIsPointInRect(outline.GetAt(0), rect);
  if (!qeIsRectOverlapping(Grown(outline.GetBounds(), width / 2), rect)) return false;
  if (outline.IsClosed() && filled != 0) return qeIsRectTouchingVertexList(rect, outline.GetVertices());
  return IEdgesTouchRect(rect, scratch, scratchCount);
}

bool qeGfxShape::IEdgesTouchRect(const qeRect& rect, qeContainerVector<qePoint>* scratch,
                                 int32_t& scratchCount) const {
  using Node = qeNodeLinear<qePoint>;
  // Growing the rectangle lets straight edges be tested as thin lines: with width 4, a span of 0
  // to 10 in x becomes -2 to 12, and an edge at x = 11 counts.
  const qeRect grown = Grown(rect, width / 2);
  for (const Node* n = m_pOutline->GetVertices().GetHead(); n != nullptr && n->next != nullptr;) {
    const qePoint& from = n->value;
    const Node* next = n->next;
    if (scratch != nullptr && next->value.IsArc() && next->next != nullptr) {
      const qeArcCut cut{kPickChordsPerCircle, 1};
      scratchCount = qeBuildThickArc(from, next->value, next->next->value, width / 2, cut, *scratch);
      // The band already includes the width, so it is tested against rect itself; using the grown
      // one would count the width twice.
      if (qeIsRectTouchingPointList(rect, *scratch, scratchCount)) return true;
      n = next->next;
      continue;
    }
    if (qeLineIntersectsRect(qeLine(from, next->value), grown)) return true;
    n = next;
  }
  return false;
}

}  // namespace qeLibrary
