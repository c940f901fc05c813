/*
 * Reads, links and picks a region made of an outline and holes. Link settles the stroke width from
 * the fill flag and the aperture, then renews the box. Picking looks at the holes before the
 * outline, so a pick that falls in a hole is refused early. Arcs are cut into chords for the
 * rectangle tests, which therefore work on point chains.
 */
#include "model/qeGbrPolygon.h"

#include "foundation/qeArchive.h"
#include "geometry/qeGeomFunc.h"
#include "geometry/qePolygon.h"
#include "model/qeGbrAperture.h"

namespace qeLibrary {

namespace {

constexpr int32_t kPickChords = 20;

// The polygon as a closed chain of points with its arcs cut into chords.
int32_t FlattenClosed(const qePolygon& polygon, qeContainerVector<qePoint>& points) {
  int32_t count = 0;
  polygon.FlattenArcs(kPickChords, &points, count);
  if (count > 0) {
    const qePoint first = points.GetAt(0);
    // The container may hold more points than the count reports, so the closing point goes right
    // behind the last valid one. A square of 4 points becomes a chain of 5.
    if (count < points.GetCount())
      points.GetAt(count) = first;
    else
      points.Add(first);
    ++count;
  }
  return count;
}

}  // namespace

qeGbrPolygon::qeGbrPolygon(qeObjCad* owner) : qeCadPcb(owner, QE_TYPE_GBRPOLYGON) {}

qeGbrPolygon::~qeGbrPolygon() = default;

void qeGbrPolygon::Write(qeArchive& archive) const {
  qeGfxShape::Write(archive);
  qeWriteGerberTail(archive, *this, m_number);
}

void qeGbrPolygon::Read(qeArchive& archive) {
  qeBeginGerberRead(archive, *this);
  qeGfxShape::Read(archive);
  qeReadGerberTail(archive, *this, m_number);
}

void qeGbrPolygon::Reset() {
  qeCadPcb::Reset();
  qeGfxShape::Reset();
  m_number = 0;
  m_pGroup = nullptr;
}

void qeGbrPolygon::Transform(const qeTransform& transform) { qeGfxShape::Transform(transform); }

void qeGbrPolygon::XUpdateBoundBox() {
  // The outline's own bounds are renewed first because HitTestRect reads them directly.
  if (GetOutline() != nullptr) GetOutline()->UpdateBounds();
  SetBoundBox(GetBoundRect());
}

void qeGbrPolygon::Link(qeCadPcb* board) {
  if (board == nullptr) return;
  SetFill(board, filled);
  XUpdateBoundBox();
}

qeGbrPolygon* qeGbrPolygon::Clone() const {
  auto* copy = new qeGbrPolygon();
  copy->XCopyPcb(*this, false);
  copy->SetOwner(GetOwner());
  copy->qeGfxShape::CopyFrom(*this);
  copy->m_number = m_number;
  copy->m_pGroup = m_pGroup;
  return copy;
}

void qeGbrPolygon::SetFill(const qeCadPcb* board, int32_t fill) {
  filled = fill;
  const qeGbrAperture* aperture = qeFindBoardAperture(board, m_number, GetLayer());
  // Only the value 1 counts as filled here: with a first size of 0.25, fill 1 gives width 0 and
  // fill 0 or 2 gives 0.25.
  if (aperture != nullptr) width = fill == 1 ? 0 : aperture->sizeX;
}

bool qeGbrPolygon::HitTestPoint(const qePoint& point, double viewScale) const {
  for (int32_t i = 0; i < GetVoids().GetCount(); ++i) {
    const qePolygon* hole = GetVoids().GetAt(i);
    // The bounds test spares the costlier polygon test for holes far from the point.
    if (hole != nullptr && qeIsPointInRect(point, hole->GetBounds()) &&
        qeIsPointInPolygon(point, *hole, nullptr))
      return false;
  }
  int32_t count = 0;
  return qeGfxShape::HitTestPoint(point, nullptr, count, false, viewScale);
}

bool qeGbrPolygon::IRectInsideVoid(const qeRect& rect) const {
  for (int32_t i = 0; i < GetVoids().GetCount(); ++i) {
    const qePolygon* hole = GetVoids().GetAt(i);
    // A hole that misses the rectangle, or lies wholly within it, cannot contain it.
    if (hole == nullptr || !qeIsRectOverlapping(hole->GetBounds(), rect) ||
        qeIsRectInRect(hole->GetBounds(), rect))
      continue;
    qeContainerVector<qePoint> points;
    const int32_t count = FlattenClosed(*hole, points);
    // A closed triangle has 4 points; anything shorter encloses no area.
    if (count < 4) continue;
    // Inside the hole: every corner in it and no edge of it crossing.
    bool corners = true;
    for (const qePoint& corner : {rect.GetTopLeft(), rect.GetTopRight(), rect.GetBottomLeft(),
                                  rect.GetBottomRight()})
      corners = corners && qeIsPointInPointList(corner, points, 0, count);
    // Corners alone do not suffice: a notch in the hole's edge can reach into the rectangle
    // between them.
    if (corners && qeIsPointListOutsideRect(points, count, rect)) return true;
  }
  return false;
}

bool qeGbrPolygon::IOutlineEdgesTouch(const qeRect& rect) const {
  qeContainerVector<qePoint> points;
  int32_t count = 0;
  // Needs an outline; HitTestRect has ruled out null before it calls.
  GetOutline()->FlattenArcs(kPickChords, &points, count);
  // A single point has no edge for the loop below to test.
  if (count == 1) return qeIsPointInRect(points.GetAt(0), rect);
  qeRect grown = rect;
  // Accounts for the stroke's width, so edges can be tested as bare centre lines.
  grown.Inflate(width / 2, width / 2, 0);
  for (int32_t i = 0; i + 1 < count; ++i)
    if (qeLineIntersectsRect(qeLine(points.GetAt(i), points.GetAt(i + 1)), grown)) return true;
  return false;
}

bool qeGbrPolygon::HitTestRect(const qeRect& rect) const {
  // Has to come first, as the rectangle grown by half the stroke could reach an outline edge from
  // within a hole.
  if (IRectInsideVoid(rect)) return false;
  const qePolygon* outline = GetOutline();
  if (outline == nullptr || outline->GetCount() == 0) return false;
  if (!qeIsRectOverlapping(outline->GetBounds(), rect)) return false;
  if (qeIsRectInRect(outline->GetBounds(), rect)) return true;
  return IOutlineEdgesTouch(rect);
}

}  // namespace qeLibrary
