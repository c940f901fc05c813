/*
 * Reads, links and picks a straight stroke that takes its width, and for a rectangle its style,
 * from an aperture. The record holds only the aperture number, so a stroke just read has no usable
 * width or box until Link has run. Both hit tests filter on the stored box first, so it must be
 * renewed whenever the ends or the width change.
 */
#include "model/qeGbrLine.h"

#include "foundation/qeArchive.h"
#include "geometry/qeGeomFunc.h"
#include "model/qeGbrAperture.h"

namespace qeLibrary {

qeGbrLine::qeGbrLine(qeObjCad* owner) : qeCadPcb(owner, QE_TYPE_GBRLINE) {}

qeGbrLine::~qeGbrLine() = default;

void qeGbrLine::Write(qeArchive& archive) const {
  archive << GetLayer() << GetFlags();
  const double ends[4] = {start.x, start.y, end.x, end.y};
  archive.WriteCoordinates(ends, 4);
  archive << m_number;
}

void qeGbrLine::Read(qeArchive& archive) {
  qeBeginGerberRead(archive, *this);
  int32_t layer = 0;
  uint32_t flags = 0;
  archive >> layer >> flags;
  SetLayer(layer);
  SetFlags(flags);
  double ends[4] = {};
  archive.ReadCoordinates(ends, 4);
  Set(ends[0], ends[1], ends[2], ends[3]);
  archive >> m_number;
}

void qeGbrLine::Reset() {
  qeCadPcb::Reset();
  qeGfxLine::Reset();
  m_number = 0;
  m_pGroup = nullptr;
}

void qeGbrLine::Transform(const qeTransform& transform) { qeGfxLine::Transform(transform); }

void qeGbrLine::XUpdateBoundBox() {
  qeRect box(start.x, start.y, end.x, end.y);
  box.Inflate(width / 2, width / 2, 0);
  SetBoundBox(box);
}

void qeGbrLine::Link(qeCadPcb* board) {
  if (board == nullptr) return;
  // The width has to be known first, since the box is grown by half of it.
  ResolveAperture(board);
  XUpdateBoundBox();
}

qeGbrLine* qeGbrLine::Clone() const {
  auto* copy = new qeGbrLine();
  copy->XCopyPcb(*this, false);
  copy->SetOwner(GetOwner());
  copy->start = start;
  copy->end = end;
  copy->width = width;
  copy->m_number = m_number;
  // The copy points to the group but is not entered in the group's member list.
  copy->m_pGroup = m_pGroup;
  return copy;
}

void qeGbrLine::ResolveAperture(const qeCadPcb* board) {
  const qeGbrAperture* aperture = qeFindBoardAperture(board, m_number, GetLayer());
  if (aperture == nullptr) return;
  if (aperture->kind == qeGbrAperture::KIND_RECTANGLE) style = STYLE_RECTANGULAR;
  width = aperture->sizeX;
}

bool qeGbrLine::HitTestPoint(const qePoint& point, double viewScale) const {
  if (!qeIsPointInRect(point, GetBoundBox())) return false;
  return qeGfxLine::HitTestPoint(width, viewScale, point, true);
}

bool qeGbrLine::HitTestRect(const qeRect& rect) const {
  if (!qeIsRectOverlapping(GetBoundBox(), rect)) return false;
  if (qeIsRectInRect(GetBoundBox(), rect)) return true;
  const double half = width / 2;
  if (GetDistanceToPoint(rect.GetMaxX(), rect.GetMinY(), true) < half) return true;
  qeRect grown = rect;
  // Growing the rectangle lets the centre line stand for the whole stroke: at width 0.2, a line
  // passing 0.08 outside an edge still crosses the grown rectangle.
  grown.Inflate(half, half, 0);
  return qeLineIntersectsRect(*this, grown);
}

}  // namespace qeLibrary
