// Target preparation: the target is cleared down to its placed components,
// receives the reference's outline and keep-in shapes, and every target
// component is parked at one point below the board.
#include <vector>

#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbGraphicShape.h"
#include "pairpcb/qePairPcb.h"

namespace qeLibrary {

namespace {

// Clearing the low 12 bits makes every layer of one class compare equal: 0x10002005 becomes
// 0x10002000 and counts as silkscreen. The outline and keep-in layers below are compared as whole
// ids instead.
constexpr uint32_t kLayerClassMask = ~0xFFFu;
constexpr uint32_t kSilkscreenClass = 0x10002000u;
constexpr int32_t kBoardOutlineLayer = 0x10001000;
constexpr int32_t kRouteKeepInLayer = 0x10011000;
constexpr uint32_t kFlagMode4 = 4;
constexpr double kParkBelow = 10.0;

}  // namespace

// Works in two passes: first every child that is not a component is deleted, then the silkscreen
// shapes are taken out of the library components behind those that stay. Component pointers held
// elsewhere remain valid.
void qePairPcb::DeleteTargetObjects() {
  qeLibBoard* board = m_pTarBoard;
  if (board == nullptr) return;
  qeMgrObjCad& modes = board->GetSelectionManager();
  for (int mode : {1, 2, 4, 8, 16, 32, 128}) modes.ClearMode(mode);

  // The board forgets each child as it deletes it (name maps, connection
  // points, guide nodes): nothing keeps a pointer to a freed object. The
  // slots are closed up once at the end, so the clean-up stays linear.
  std::vector<qeInstComp*> kept;
  const auto& children = board->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    if (child->GetTypeCode() == QE_TYPE_INSTCOMP) {
      kept.push_back(static_cast<qeInstComp*>(child));
      continue;
    }
    // The slot is only emptied here, so index i stays in step; closing it up at once would move
    // the next child into slot i and the loop would skip it.
    board->RemoveChildAt(child, i);
  }
  board->CompactChildren();

  for (qeInstComp* comp : kept) {
    qeLibComp* lib = comp->GetLibComp();
    if (lib == nullptr || lib->GetTypeCode() != QE_TYPE_LIBCOMP) continue;
    if ((static_cast<uint32_t>(lib->GetKind()) & 0xFF000000u) != 0x02000000u) continue;
    // Shapes are gathered first because RemoveChild would change the list while it is being
    // walked. If two components share a library component, the second visit finds nothing left to
    // remove.
    std::vector<qeCadPcb*> silk;
    const auto& shapes = lib->GetChildren();
    for (int32_t i = 0; i < shapes.GetCount(); ++i) {
      qeCadPcb* shape = shapes.GetAt(i);
      if (shape != nullptr && shape->GetTypeCode() == QE_TYPE_PCBSHAPE &&
          (static_cast<uint32_t>(shape->GetLayer()) & kLayerClassMask) == kSilkscreenClass)
        silk.push_back(shape);
    }
    for (qeCadPcb* shape : silk) lib->RemoveChild(shape);
  }

  board->XUpdateBoundBox();
  board->XUpdateQuadTree();
  board->SetFollowEdits(false);
}

// The axis is twice the mirror coordinate, that is, the sum of the left and right edges. For a box
// from 10 to 30 it is 40, and a point at x = 12 lands at 28. A null polygon is accepted.
void qePairPcb::MirrorPolygonX(double axis, qePolygon* polygon) {
  if (polygon == nullptr) return;
  const int32_t n = polygon->GetCount();
  for (int32_t i = 0; i < n; ++i) {
    qePoint& p = polygon->GetAt(i);
    p.x = axis - p.x;
    p.r = -p.r;
  }
  polygon->UpdateBounds();
}

void qePairPcb::CopyReferenceOutline() {
  if (m_pRefBoard == nullptr || m_pTarBoard == nullptr) return;
  const auto& children = m_pRefBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_PCBSHAPE) continue;
    const int32_t layer = child->GetLayer();
    if (layer != kBoardOutlineLayer && layer != kRouteKeepInLayer) continue;
    const auto* shape = dynamic_cast<const qePcbShape*>(child);
    if (shape == nullptr) continue;
    // Each shape turns about the centre of its own box, so it keeps its x range on the target. Its
    // voids use the same axis and so stay in place relative to the outline.
    const double axis = shape->GetBoundBox().x1 + shape->GetBoundBox().x2;
    qePcbShape* copy = shape->Clone();
    if (copy == nullptr) continue;
    MirrorPolygonX(axis, copy->GetOutline());
    const auto& voids = copy->GetVoids();
    for (int32_t k = 0; k < voids.GetCount(); ++k) MirrorPolygonX(axis, voids.GetAt(k));
    copy->XUpdateBoundBox();
    m_pTarBoard->AddChild(copy);
  }
}

// With an outline whose lower left corner is (5, 20) everything is parked at (5, 10); without an
// outline the point is (0, -10).
void qePairPcb::ZeroPlace() {
  qeLibBoard* board = m_pTarBoard;
  if (board == nullptr) return;
  qeRect outline(0, 0, 0, 0);
  double x0 = 0, y0 = -kParkBelow;
  if (board->GetBoardOutlineRect(outline)) {
    x0 = outline.GetMinX();
    y0 = outline.GetMinY() - kParkBelow;
  }
  for (qeInstComp* comp : m_vecTarComp) {
    // A stop request can end the loop here, leaving earlier components parked and the rest where
    // they were.
    XCheckStop();
    if (comp == nullptr) continue;
    comp->SetFlags(comp->GetFlags() & ~kFlagMode4);
    comp->SetFixed(false);
    comp->SetPlaced(true);
    comp->MoveTo(x0, y0, 0.0, false, board);
  }
}

}  // namespace qeLibrary
