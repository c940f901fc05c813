/*
 * Joins the board graphic base with the shape geometry, calling on both in turn to store, reset
 * and clone. The box kept by the graphic base depends on the geometry, so Read and Transform
 * recompute it last.
 */
#include "model/qeGbrApertureShape.h"

#include "foundation/qeArchive.h"
#include "geometry/qeGeomFunc.h"
#include "geometry/qePolygon.h"

namespace qeLibrary {

qeGbrApertureShape::qeGbrApertureShape(qeObjCad* owner) : qePcbGfx(owner, QE_TYPE_PCBSHAPE) {}

qeGbrApertureShape::~qeGbrApertureShape() = default;

void qeGbrApertureShape::Write(qeArchive& archive) const {
  qePcbGfx::Write(archive);
  qeGfxShape::Write(archive);
  archive << m_primitive;
}

void qeGbrApertureShape::Read(qeArchive& archive) {
  qePcbGfx::Read(archive);
  qeGfxShape::Read(archive);
  archive >> m_primitive;
  // Needs the geometry and children already read.
  XUpdateBoundBox();
}

void qeGbrApertureShape::Reset() {
  qePcbGfx::Reset();
  qeGfxShape::Reset();
  // Set after both base resets, so the shape ends with this code whatever they leave.
  SetTypeCode(QE_TYPE_PCBSHAPE);
  m_primitive = 0;
  m_pLayer = nullptr;
}

void qeGbrApertureShape::Transform(const qeTransform& transform) {
  qeGfxShape::Transform(transform);
  XUpdateBoundBox();
}

void qeGbrApertureShape::XUpdateBoundBox() {
  SetBoundBox(qeMergeChildBoxes(*this, GetBoundRect()));
}

void qeGbrApertureShape::Link(qeCadPcb* board) { qeLinkGraphicLayer(board, GetLayer(), m_pLayer); }

qeGbrApertureShape* qeGbrApertureShape::Clone() const {
  // The clone's layer pointer stays null until Link is called on it.
  auto* copy = new qeGbrApertureShape();
  copy->XCopyPcb(*this, false);
  copy->SetOwner(GetOwner());
  copy->qeGfxShape::CopyFrom(*this);
  copy->m_primitive = m_primitive;
  return copy;
}

void qeGbrApertureShape::AddOutlinePoint(double x, double y, double radius) {
  if (GetOutline() == nullptr) SetOutline(new qePolygon);
  GetOutline()->AddArcPoint(x, y, radius);
}

bool qeGbrApertureShape::HitTestRect(const qeRect& rect) const {
  const qePolygon* outline = GetOutline();
  if (outline != nullptr && outline->GetCount() == 2) {
    qeRect grown = rect;
    // The stroke's thickness is moved onto the rectangle: with width 0.4, a segment passing 0.15
    // beside an edge still hits.
    grown.Inflate(width / 2, width / 2, 0);
    return qeLineIntersectsRect(qeLine(outline->GetAt(0), outline->GetAt(1)), grown);
  }
  // The call requires a counter; its value is not used.
  int32_t count = 0;
  return qeGfxShape::HitTestRect(rect, nullptr, count);
}

}  // namespace qeLibrary
