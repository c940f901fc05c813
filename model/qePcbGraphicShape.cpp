#include "model/qePcbGraphicShape.h"

#include <cmath>
#include <cstring>
#include <utility>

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

// Bit for bit: a stored -0 or NaN is not the default 0 and must be written
// back as it was read.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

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

const qePcbShape::Extra& qePcbShape::IDefaults() {
  static const Extra kDefaults;
  return kDefaults;
}

qePcbShape::Extra& qePcbShape::IExtra() {
  if (m_pExtra == nullptr) m_pExtra = std::make_unique<Extra>();
  return *m_pExtra;
}

void qePcbShape::SetText(const qeString& text) {
  if (m_pExtra != nullptr || !text.IsEmpty()) IExtra().text = text;
}

void qePcbShape::SetLineColor(qeColor color) {
  if (m_pExtra != nullptr || color.GetValue() != IDefaults().lineColor) IExtra().lineColor = color.GetValue();
}

void qePcbShape::SetFillColor(qeColor color) {
  if (m_pExtra != nullptr || color.GetValue() != IDefaults().fillColor) IExtra().fillColor = color.GetValue();
}

void qePcbShape::SetTextColor(qeColor color) {
  if (m_pExtra != nullptr || color.GetValue() != IDefaults().textColor) IExtra().textColor = color.GetValue();
}

void qePcbShape::SetRotation(double degrees) {
  if (m_pExtra != nullptr || !SameBits(degrees, IDefaults().rotation)) IExtra().rotation = degrees;
}

void qePcbShape::SetTextHeight(double height) {
  if (m_pExtra != nullptr || !SameBits(height, IDefaults().textHeight)) IExtra().textHeight = height;
}

void qePcbShape::SetMarkupKind(int32_t kind) {
  if (m_pExtra != nullptr || kind != IDefaults().markupKind) IExtra().markupKind = kind;
}

void qePcbShape::SetKeepoutFlags(int32_t flags) {
  if (m_pExtra != nullptr || flags != IDefaults().keepoutFlags) IExtra().keepoutFlags = flags;
}

void qePcbShape::SetValue2(int32_t value) {
  if (m_pExtra != nullptr || value != IDefaults().value2) IExtra().value2 = value;
}

void qePcbShape::Write(qeArchive& archive) const {
  qePcbGfx::Write(archive);
  qeGfxShape::Write(archive);
  const Extra& extra = IExtraOrDefaults();
  archive << extra.keepoutFlags << extra.value2 << extra.rotation;
  qeColor(extra.lineColor).Write(archive);
  qeColor(extra.fillColor).Write(archive);
  archive.WriteString(extra.text);
  archive << extra.textHeight;
  qeColor(extra.textColor).Write(archive);
  archive << extra.markupKind;
}

void qePcbShape::Read(qeArchive& archive) {
  qePcbGfx::Read(archive);
  qeGfxShape::Read(archive);
  int32_t keepoutFlags = 0, value2 = 0;
  archive >> keepoutFlags >> value2;
  SetKeepoutFlags(keepoutFlags);
  SetValue2(value2);
  double rotation = 0, textHeight = 0;
  qeColor lineColor, fillColor, textColor;
  qeString text;
  int32_t markupKind = MARKUP_NONE;
  archive.ReadCoordinates(&rotation, 1);
  lineColor.Read(archive);
  fillColor.Read(archive);
  archive.ReadString(text);
  archive.ReadCoordinates(&textHeight, 1);
  textColor.Read(archive);
  archive >> markupKind;
  SetRotation(rotation);
  SetLineColor(lineColor);
  SetFillColor(fillColor);
  SetText(text);
  SetTextHeight(textHeight);
  SetTextColor(textColor);
  SetMarkupKind(markupKind);
  XUpdateBoundBox();
}

void qePcbShape::Reset() {
  qePcbGfx::Reset();
  qeGfxShape::Reset();
  SetTypeCode(QE_TYPE_PCBSHAPE);
  SetText(qeString());
  SetTextHeight(0);
  SetTextColor(qeColor(kResetTextColor));
  SetMarkupKind(MARKUP_NONE);
  m_pLayer = nullptr;
}

void qePcbShape::Transform(const qeTransform& transform) {
  qeGfxShape::Transform(transform);
  SetRotation(qeFoldRotation(GetRotation() + transform.angle));
  XUpdateBoundBox();
}

namespace {

// The box of a stroke of the width along the outline's straight segments
// as the structure drawing strokes it: square joins, which reach half the
// width past every inner vertex, and ends cut square at the two outer end
// points. False when the outline has an arc or no segment of any length.
bool FlushPathBox(const qePolygon& outline, double width, qeRect& box) {
  const int32_t n = outline.GetCount();
  bool any = false;
  for (int32_t i = 0; i + 1 < n; ++i) {
    const qePoint& a = outline.GetAt(i);
    const qePoint& b = outline.GetAt(i + 1);
    if (a.IsArc() || b.IsArc()) return false;
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    if (!(length > 0)) continue;
    const double ux = dx / length * width / 2, uy = dy / length * width / 2;
    const double nx = -uy, ny = ux;
    const double back = i > 0 ? 1 : 0, ahead = i + 2 < n ? 1 : 0;
    const qePoint ends[2] = {qePoint(a.x - back * ux, a.y - back * uy), qePoint(b.x + ahead * ux, b.y + ahead * uy)};
    for (const qePoint& p : ends)
      for (const double side : {-1.0, 1.0}) {
        const double x = p.x + side * nx, y = p.y + side * ny;
        if (any) {
          box.Extend(qeRect(x, y, x, y));
        } else {
          box = qeRect(x, y, x, y);
          any = true;
        }
      }
  }
  return any;
}

}  // namespace

void qePcbShape::XUpdateBoundBox() {
  qeRect box;
  const qePolygon* outline = GetOutline();
  if (GetValue2() == VALUE2_FLUSH_ENDS && filled == 0 && outline != nullptr && GetVoids().GetCount() == 0 &&
      FlushPathBox(*outline, width, box)) {
    SetBoundBox(qeMergeChildBoxes(*this, box));
    return;
  }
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
  if (other.m_pExtra != nullptr)
    IExtra() = *other.m_pExtra;
  else
    m_pExtra.reset();
}

bool qePcbShape::HitTestPoint(const qePoint& point, double viewScale) const {
  int32_t count = 0;
  return qeGfxShape::HitTestPoint(point, nullptr, count, !GetText().IsEmpty(), viewScale);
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
  if (GetMarkupKind() == MARKUP_TEXT_BOX || !IsSelectedReviewMarkup()) return GRIP_NONE;
  const int px = static_cast<int>(devicePoint.x);
  const int py = static_cast<int>(devicePoint.y);
  if (IsTwoPointMarkup(GetMarkupKind())) {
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
