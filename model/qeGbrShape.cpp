/*
 * Ties a flash, an aperture placed at a point, to its aperture and answers picks on it. The
 * aperture is a private copy or one with several counted holders; for a shared polygon, m_sharing
 * tells whether its shapes still count as lying at the origin or are shown at the flash position.
 * BuildOutline brings outline, box and sharing state in line with the aperture, so it belongs
 * after SetAperture or ShareAperture and before picking. Changes to a shared polygon go through
 * XOwnAperture first, while picks and the box read it through GetPlacedAperture and leave it
 * shared.
 */
#include "model/qeGbrShape.h"

#include <limits>

#include "foundation/qeArchive.h"
#include "geometry/qeGeomFunc.h"
#include "geometry/qeMath.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "model/qeGbrAperture.h"
#include "model/qeGbrApertureShape.h"

namespace qeLibrary {

namespace {

// Arcs of obround flashes are cut at 20 chords per circle for picking.
constexpr int32_t kPickChords = 20;

// A box that grows with the tolerance rule of the flash: of two values
// within the tolerance the second is taken.
struct RunningBox {
  // Starting from reversed extremes makes the first point added set all four sides.
  double minX = std::numeric_limits<double>::max();
  double minY = std::numeric_limits<double>::max();
  double maxX = std::numeric_limits<double>::lowest();
  double maxY = std::numeric_limits<double>::lowest();

  void Add(double x, double y) {
    minX = qeMin(minX, x);
    minY = qeMin(minY, y);
    maxX = qeMax(maxX, x);
    maxY = qeMax(maxY, y);
  }
  void Add(const qeRect& rect, double dx, double dy) {
    Add(rect.GetMinX() + dx, rect.GetMinY() + dy);
    Add(rect.GetMaxX() + dx, rect.GetMaxY() + dy);
  }
  qeRect Rect() const { return qeRect(minX, minY, maxX, maxY); }
};

qeRect ApertureRectAt(const qeGbrAperture& aperture, const qePoint& at) {
  // The sizes are full extents centred on the point: 2 by 1 at (5, 3) gives (4, 2.5) to (6, 3.5).
  return qeRect(at.x - aperture.sizeX / 2, at.y - aperture.sizeY / 2, at.x + aperture.sizeX / 2,
                at.y + aperture.sizeY / 2);
}

int32_t Flatten(const qePolygon& outline, qeContainerVector<qePoint>& points) {
  int32_t count = 0;
  outline.FlattenArcs(kPickChords, &points, count);
  return count;
}

}  // namespace

qeGbrShape::qeGbrShape(qeObjCad* owner) : qeCadPcb(owner, QE_TYPE_GBRSHAPE) {}

qeGbrShape::~qeGbrShape() { XReleaseAperture(); }

void qeGbrShape::XReleaseAperture() {
  // Private and shared apertures take the same path: the flash deletes the aperture only when
  // DropHolder reports that it may go.
  if (m_pAperture != nullptr && m_pAperture->DropHolder()) delete m_pAperture;
  m_pAperture = nullptr;
  m_sharing = kOwnCopy;
}

void qeGbrShape::XOwnAperture() {
  if (m_sharing == kOwnCopy) return;
  auto* copy = new qeGbrAperture();
  if (m_sharing == kSharedAtPosition) {
    // The shapes were already being shown at the flash, so the private copy gets them placed
    // there. A plain copy would put them back at the origin.
    const qePoint at = XPosition();
    copy->CopyPlaced(*m_pAperture, at.x, at.y, false);
  } else {
    copy->Copy(*m_pAperture);
  }
  // Released only after copying, since giving up the hold may delete the source.
  XReleaseAperture();
  m_pAperture = copy;
}

const qeGbrAperture* qeGbrShape::GetAperture() const {
  // Asking for the aperture ends the sharing of a polygon, even through a const flash.
  // GetPlacedAperture is the way to read it without making a copy for each flash.
  if (m_sharing != kOwnCopy) const_cast<qeGbrShape*>(this)->XOwnAperture();
  return m_pAperture;
}

const qeGbrAperture* qeGbrShape::GetPlacedAperture() const {
  if (m_sharing != kSharedAtPosition) return m_pAperture;
  // One scratch copy per thread, placed again for each flash asked about.
  struct Scratch {
    qeGbrAperture aperture;
    const qeGbrAperture* source = nullptr;
  };
  thread_local Scratch scratch;
  const qePoint at = XPosition();
  scratch.aperture.CopyPlaced(*m_pAperture, at.x, at.y, scratch.source == m_pAperture);
  scratch.source = m_pAperture;
  // The result holds only until the next shared flash is asked about on this thread, so callers
  // use it at once and do not keep it.
  return &scratch.aperture;
}

void qeGbrShape::Write(qeArchive& archive) const {
  qeGfxShape::Write(archive);
  // The aperture itself is not recorded, only its number; Link finds it again on the board.
  qeWriteGerberTail(archive, *this, m_number);
}

void qeGbrShape::Read(qeArchive& archive) {
  qeBeginGerberRead(archive, *this);
  qeGfxShape::Read(archive);
  qeReadGerberTail(archive, *this, m_number);
}

void qeGbrShape::Reset() {
  qeCadPcb::Reset();
  qeGfxShape::Reset();
  XReleaseAperture();
  m_number = 0;
}

void qeGbrShape::Transform(const qeTransform& transform) {
  // The aperture's shapes stay where they are, as a private copy's would.
  XOwnAperture();
  // Runs after XOwnAperture, which reads the position from the outline and must still see the old
  // one.
  qeGfxShape::Transform(transform);
}

void qeGbrShape::Link(qeCadPcb* board) {
  if (board == nullptr) return;
  // A fresh copy has its shapes about the origin, so BuildOutline can move them exactly once. When
  // the lookup finds nothing, the flash keeps the aperture it had.
  SetAperture(qeFindBoardAperture(board, m_number, GetLayer()));
  BuildOutline(false);
  if (GetOutline() != nullptr) GetOutline()->UpdateBounds();
  // BuildOutline has set a box already, but before the outline's bounds were renewed, so it is
  // taken again.
  XUpdateBoundBox();
}

qeGbrShape* qeGbrShape::Clone() const {
  auto* copy = new qeGbrShape();
  copy->CopyFrom(*this);
  return copy;
}

void qeGbrShape::CopyFrom(const qeGbrShape& other) {
  if (&other == this) return;
  XCopyPcb(other, false);
  SetOwner(other.GetOwner());
  qeGfxShape::CopyFrom(other);
  m_number = other.m_number;
  // A private copy of what the other shows, as placed there.
  if (other.m_pAperture != nullptr) SetAperture(other.GetPlacedAperture());
}

void qeGbrShape::AddOutlinePoint(double x, double y, double radius) {
  XOwnAperture();
  if (GetOutline() == nullptr) SetOutline(new qePolygon);
  // The first point put into an empty outline is the one XPosition returns as the flash position.
  GetOutline()->AddPoint(qePoint(x, y, 0, radius), true);
}

void qeGbrShape::SetAperture(const qeGbrAperture* aperture) {
  if (aperture == nullptr) return;
  auto* copy = new qeGbrAperture();
  // Copied before the old aperture is released, so the argument may be the very aperture this
  // flash holds.
  copy->Copy(*aperture);
  XReleaseAperture();
  m_pAperture = copy;
  width = copy->sizeX;
}

void qeGbrShape::ShareAperture(const qeGbrAperture* shared) {
  if (shared == nullptr) return;
  // Counted before the release: if the flash already holds this same aperture, releasing first
  // could delete it.
  shared->AddHolder();
  XReleaseAperture();
  // Never changed through this flash: a polygon copy's shapes are placed
  // in a scratch copy, or in the flash's own copy once it has one.
  m_pAperture = const_cast<qeGbrAperture*>(shared);
  // Other kinds stay marked as kOwnCopy although they are shared, because their sizes and the
  // flash position describe them and no shapes need placing.
  if (shared->kind == qeGbrAperture::KIND_POLYGON) m_sharing = kSharedAtOrigin;
  width = shared->sizeX;
}

int32_t qeGbrShape::XApertureKind() const { return m_pAperture != nullptr ? m_pAperture->kind : 0; }

bool qeGbrShape::IsCircle() const { return XApertureKind() == qeGbrAperture::KIND_CIRCLE; }
bool qeGbrShape::IsRectangle() const { return XApertureKind() == qeGbrAperture::KIND_RECTANGLE; }
bool qeGbrShape::IsObround() const { return XApertureKind() == qeGbrAperture::KIND_OBROUND; }
bool qeGbrShape::IsPolygon() const { return XApertureKind() == qeGbrAperture::KIND_POLYGON; }

// Needs an outline with at least one point. BuildOutline checks this before it sets
// kSharedAtPosition, the state in which XOwnAperture and GetPlacedAperture rely on it.
qePoint qeGbrShape::XPosition() const { return GetOutline()->GetAt(0); }

void qeGbrShape::BuildOutline(bool rebuild) {
  qePolygon* outline = GetOutline();
  if (outline == nullptr || outline->GetCount() == 0) return;
  // Taken by value, because the circle case empties the outline it comes from.
  const qePoint at = XPosition();
  switch (XApertureKind()) {
    case qeGbrAperture::KIND_RECTANGLE:
      break;
    case qeGbrAperture::KIND_CIRCLE:
      outline->RemoveAll();
      // The circle becomes a single point carrying its radius: size 0.6 gives radius 0.3, which
      // HitTestRect later reads back from that point.
      outline->AddPoint(qePoint(at.x, at.y, at.z, m_pAperture->sizeX / 2), true);
      break;
    case qeGbrAperture::KIND_OBROUND:
      // The low byte of the kind survives; the bits above it are cleared before the oblong code is
      // set.
      kind = (kind & 0xFF) | QE_SHAPE_OBLONG;
      size = qeSize(m_pAperture->sizeX, m_pAperture->sizeY);
      // Replaces the width that SetAperture or ShareAperture took from the first size.
      width = 0;
      position = at;
      // Link passes false and so keeps the outline that was read.
      if (rebuild) UpdateOutline();
      break;
    case qeGbrAperture::KIND_POLYGON:
      // A shared copy is shown at the flash position from now on; built
      // again, the flash moves its own copy's shapes once more.
      if (m_sharing == kSharedAtOrigin) {
        m_sharing = kSharedAtPosition;
        break;
      }
      XOwnAperture();
      // The copy's shapes lie about the origin; they move to the flash.
      for (int32_t i = 0; i < m_pAperture->shapes.GetCount(); ++i) {
        qeGbrApertureShape* shape = m_pAperture->shapes.GetAt(i);
        if (shape == nullptr || shape->GetOutline() == nullptr) continue;
        // The move is relative: for a flash at (5, 3), a vertex at (0.1, 0) goes to (5.1, 3).
        shape->GetOutline()->Move(at.x, at.y);
        shape->GetOutline()->UpdateBounds();
      }
      break;
    default:
      break;
  }
  XUpdateBoundBox();
}

void qeGbrShape::XUpdateBoundBox() {
  // This box stands when there is no aperture or no outline point to refine it.
  SetBoundBox(GetBoundRect());
  const qePolygon* outline = GetOutline();
  if (m_pAperture == nullptr || outline == nullptr || outline->GetCount() == 0) return;
  RunningBox box;
  for (auto it = outline->GetPointIterator(); it.GetNode() != nullptr; it++) {
    const qePoint& p = it.GetNode()->value;
    // Each point counts with its radius, so a circle of radius 0.3 at (5, 3) spans 4.7 to 5.3 in x
    // and 2.7 to 3.3 in y.
    box.Add(p.x - p.r, p.y - p.r);
    box.Add(p.x + p.r, p.y + p.r);
  }
  if (m_sharing == kSharedAtPosition) {
    // The placed copy's box is updated as it is placed.
    const qeGbrAperture* placed = GetPlacedAperture();
    if (placed->shapes.GetCount() > 0) box.Add(placed->GetBoundRect(), 0, 0);
  } else if (m_pAperture->kind == qeGbrAperture::KIND_POLYGON) {
    m_pAperture->XUpdateBoundBox();
    if (m_pAperture->shapes.GetCount() > 0) box.Add(m_pAperture->GetBoundRect(), 0, 0);
  } else if (m_pAperture->kind != qeGbrAperture::KIND_OBROUND) {
    // The box of any other kind is half its sizes about the origin, as its
    // own box update makes it; a copy shared with other flashes is not
    // written to here.
    const double hx = m_pAperture->sizeX / 2, hy = m_pAperture->sizeY / 2;
    const qePoint at = XPosition();
    box.Add(qeRect(-hx, -hy, hx, hy), at.x, at.y);
  }
  // For an obround only the outline points and their radii have gone into the box.
  SetBoundBox(box.Rect());
}

bool qeGbrShape::HitTestPoint(const qePoint& point, double viewScale) const {
  const qePolygon* outline = GetOutline();
  if (outline == nullptr || outline->GetCount() == 0) return false;
  // Relies on a current box; a stale one would reject points before the exact tests below.
  if (!qeIsPointInRect(point, GetBoundBox())) return false;
  int32_t count = 0;
  switch (XApertureKind()) {
    case qeGbrAperture::KIND_RECTANGLE:
      return qeIsPointInRect(point, ApertureRectAt(*m_pAperture, XPosition()));
    case qeGbrAperture::KIND_CIRCLE:
      return qeGfxShape::HitTestPoint(point, nullptr, count, true, viewScale);
    case qeGbrAperture::KIND_OBROUND: {
      qeContainerVector<qePoint> points;
      count = Flatten(*outline, points);
      return qeIsPointInPointList(point, points, 0, count);
    }
    case qeGbrAperture::KIND_POLYGON: {
      // The shapes of a shared polygon lie about the origin, so they are tested as placed at this
      // flash.
      const qeGbrAperture* placed = GetPlacedAperture();
      for (int32_t i = 0; i < placed->shapes.GetCount(); ++i) {
        const qeGbrApertureShape* shape = placed->shapes.GetAt(i);
        if (shape != nullptr && shape->qeGfxShape::HitTestPoint(point, nullptr, count, false,
                                                                viewScale))
          return true;
      }
      return false;
    }
    default:
      // A kind without a case never hits by point, whereas HitTestRect still goes on to the
      // outline.
      return false;
  }
}

bool qeGbrShape::HitTestRect(const qeRect& rect) const {
  const qePolygon* outline = GetOutline();
  if (outline == nullptr || outline->GetCount() == 0) return false;
  // A flash wholly inside the rectangle is selected whatever its kind, without looking at its
  // shape.
  if (qeIsRectInRect(GetBoundBox(), rect)) return true;
  if (!qeIsRectOverlapping(GetBoundBox(), rect)) return false;
  const qePoint at = XPosition();
  switch (XApertureKind()) {
    case qeGbrAperture::KIND_RECTANGLE:
      // A miss here does not settle the answer: each case breaks out to the outline test at the
      // end.
      if (qeIsRectOverlapping(ApertureRectAt(*m_pAperture, at), rect)) return true;
      break;
    case qeGbrAperture::KIND_CIRCLE:
      // The radius is the one BuildOutline stored in the point: at 0.3, an edge 0.2 from the
      // centre is a hit and one 0.4 away is not.
      if (rect.GetEdgeDistance(at.x, at.y) <= at.r) return true;
      break;
    case qeGbrAperture::KIND_OBROUND: {
      qeContainerVector<qePoint> points;
      const int32_t count = Flatten(*outline, points);
      if (qeIsRectTouchingPointList(rect, points, count)) return true;
      break;
    }
    case qeGbrAperture::KIND_POLYGON: {
      const qeGbrAperture* placed = GetPlacedAperture();
      for (int32_t i = 0; i < placed->shapes.GetCount(); ++i) {
        const qeGbrApertureShape* shape = placed->shapes.GetAt(i);
        if (shape != nullptr && shape->HitTestRect(rect)) return true;
      }
      break;
    }
    default:
      break;
  }
  // The outline itself, stroked or filled as it is drawn.
  qeContainerVector<qePoint> scratch;
  int32_t count = 0;
  // Last resort for every kind, so a flash without an aperture can still be selected by its
  // outline.
  return qeGfxShape::HitTestRect(rect, &scratch, count);
}

}  // namespace qeLibrary
