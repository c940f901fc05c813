#include "model/qePcbGraphicShape.h"

#include <cmath>

#include "foundation/qeArchive.h"
#include "geometry/qeGeomFunc.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kResetTextColor = 0xCC000000;
// Half the side of the square in which a grip takes the cursor, in device
// units.
constexpr double kGripReach = 4.0;

bool IsTwoPointMarkup(int32_t markup) { return markup >= 1 && markup <= 3; }

bool NearGrip(int px, int py, const qePoint& gripWorld, const qeTransform& toDevice) {
  const qePoint grip = toDevice.GetTransformedPoint(gripWorld);
  const int loX = static_cast<int>(grip.x - kGripReach);
  const int hiX = static_cast<int>(grip.x + kGripReach);
  const int loY = static_cast<int>(grip.y - kGripReach);
  const int hiY = static_cast<int>(grip.y + kGripReach);
  return loX < px && px < hiX && loY < py && py < hiY;
}

}  // namespace

qePcbShape::qePcbShape(qeObjCad* owner) : qePcbGfx(owner, QE_TYPE_PCBSHAPE) {}

qePcbShape::~qePcbShape() = default;

void qePcbShape::Write(qeArchive& archive) const {
  qePcbGfx::Write(archive);
  qeGfxShape::Write(archive);
  archive << m_keepoutFlags << m_value2 << m_rotation;
  m_lineColor.Write(archive);
  m_fillColor.Write(archive);
  archive.WriteString(m_text);
  archive << m_textHeight;
  m_textColor.Write(archive);
  archive << m_markupKind;
}

void qePcbShape::Read(qeArchive& archive) {
  qePcbGfx::Read(archive);
  qeGfxShape::Read(archive);
  archive >> m_keepoutFlags >> m_value2;
  archive.ReadCoordinates(&m_rotation, 1);
  m_lineColor.Read(archive);
  m_fillColor.Read(archive);
  archive.ReadString(m_text);
  archive.ReadCoordinates(&m_textHeight, 1);
  m_textColor.Read(archive);
  archive >> m_markupKind;
  XUpdateBoundBox();
}

void qePcbShape::Reset() {
  qePcbGfx::Reset();
  qeGfxShape::Reset();
  SetTypeCode(QE_TYPE_PCBSHAPE);
  m_text.Empty();
  m_textHeight = 0;
  m_textColor = qeColor(kResetTextColor);
  m_markupKind = MARKUP_NONE;
  m_pLayer = nullptr;
}

void qePcbShape::Transform(const qeTransform& transform) {
  qeGfxShape::Transform(transform);
  m_rotation = qeFoldRotation(m_rotation + transform.angle);
  XUpdateBoundBox();
}

void qePcbShape::XUpdateBoundBox() {
  SetBoundBox(qeMergeChildBoxes(*this, GetBoundRect()));
}

void qePcbShape::Link(qeCadPcb* board) { qeLinkGraphicLayer(board, GetLayer(), m_pLayer); }

qePcbShape* qePcbShape::Clone() const {
  auto* copy = new qePcbShape();
  copy->CopyFrom(*this);
  return copy;
}

void qePcbShape::CopyFrom(const qePcbShape& other) {
  if (&other == this) return;
  XCopyPcb(other, false);
  SetOwner(other.GetOwner());
  qeGfxShape::CopyFrom(other);
  m_keepoutFlags = other.m_keepoutFlags;
  m_value2 = other.m_value2;
  m_rotation = other.m_rotation;
  m_lineColor = other.m_lineColor;
  m_fillColor = other.m_fillColor;
  m_text = other.m_text;
  m_textHeight = other.m_textHeight;
  m_textColor = other.m_textColor;
  m_markupKind = other.m_markupKind;
}

bool qePcbShape::HitTestPoint(const qePoint& point, double viewScale) const {
  int32_t count = 0;
  return qeGfxShape::HitTestPoint(point, nullptr, count, !m_text.IsEmpty(), viewScale);
}

bool qePcbShape::HitTestRect(const qeRect& rect) const {
  int32_t count = 0;
  return HitTestRect(rect, nullptr, count);
}

bool qePcbShape::HitTestRect(const qeRect& rect, qeContainerVector<qePoint>* scratch,
                             int32_t& scratchCount) const {
  if (kind >= 1 && kind <= 3) return ISegmentHitsRect(rect);
  return qeGfxShape::HitTestRect(rect, scratch, scratchCount);
}

bool qePcbShape::ISegmentHitsRect(const qeRect& rect) const {
  const qePolygon* outline = GetOutline();
  if (outline == nullptr || outline->GetCount() < 2) return false;
  qeRect grown = rect;
  grown.Inflate(width / 2, width / 2, 0);
  return qeLineIntersectsRect(qeLine(outline->GetAt(0), outline->GetAt(1)), grown);
}

int qePcbShape::HitTestGrip(const qePoint& devicePoint, const qeTransform& toDevice,
                            bool storedCorners) const {
  const qePolygon* outline = GetOutline();
  if (outline == nullptr || outline->GetCount() == 0) return GRIP_NONE;
  if (m_markupKind == MARKUP_TEXT_BOX || !IsSelectedReviewMarkup()) return GRIP_NONE;
  const int px = static_cast<int>(devicePoint.x);
  const int py = static_cast<int>(devicePoint.y);
  if (IsTwoPointMarkup(m_markupKind)) {
    if (NearGrip(px, py, outline->GetAt(0), toDevice)) return GRIP_FIRST;
    if (outline->GetCount() > 1 && NearGrip(px, py, outline->GetAt(1), toDevice))
      return GRIP_SECOND;
    return GRIP_NONE;
  }
  static constexpr unsigned kCodes[] = {0x11, 0x12, 0x14, 0x21, 0x24, 0x41, 0x42, 0x44};
  const qeRect& bounds = outline->GetBounds();
  for (unsigned code : kCodes) {
    const unsigned used = storedCorners ? code << 8 : code;
    if (NearGrip(px, py, bounds.GetAnchorPoint(used), toDevice)) return static_cast<int>(used);
  }
  return GRIP_NONE;
}

bool qePcbShape::IsSelectedReviewMarkup() const {
  const qeObject* owner = GetOwner();
  return (GetFlags() & FLAG_SELECTED) != 0 && owner != nullptr &&
         owner->GetTypeCode() == QE_TYPE_PCBREVIEW;
}

}  // namespace qeLibrary
