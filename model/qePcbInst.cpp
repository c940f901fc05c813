/*
 * Places a library item on a board, keeping its position, angle and mirror and turning them into a
 * transform from the item's coordinates into those of whatever holds the instance. Read restores
 * the names but not the pointer to the item, so LinkLibrary has to run before
 * BuildPlacementTransform can succeed. The bounding box depends on that transform in turn and
 * keeps its old value until it can be built. SetX and SetY refresh the box themselves.
 */
#include "model/qePcbInst.h"

#include <cmath>

#include "foundation/qeArchive.h"
#include "geometry/qeMath.h"
#include "geometry/qeUnits.h"
#include "model/qeInstComp.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbLib.h"

namespace qeLibrary {

namespace {

constexpr double kTolerance = 4e-6;
// Archives after this version carry the link name in the legacy record.
constexpr uint32_t kLegacyLinkNameAfter = 20180607;

double ReadFloatOrDouble(qeArchive& archive) {
  double value = 0;
  archive.ReadCoordinates(&value, 1);
  return value;
}

}  // namespace

double qeNormalizeAngleValue(double angle) {
  // An infinite angle stays infinite when 360 is taken away, so without this test the first loop
  // would not end.
  if (!std::isfinite(angle)) return angle;
  // With the tolerance of 4e-6, 359.999999 loses 360 and becomes -0.000001, which the second loop
  // leaves alone. An angle of -90 becomes 270.
  angle = qeDropWholeTurns(angle);
  while (angle > 360 - kTolerance) angle -= 360;
  while (angle <= -kTolerance) angle += 360;
  return angle;
}

double qeWrapAngleExact(double angle) {
  if (!std::isfinite(angle)) return angle;
  angle = qeDropWholeTurns(angle);
  while (angle >= 360) angle -= 360;
  while (angle < 0) angle += 360;
  return angle;
}

int32_t qeSwapOuterLayer(int32_t layerId) {
  // The low 12 bits are the layer number and the rest the class, so 0x60000001 becomes 0x60000FFE
  // and back.
  const int32_t number = layerId & 0xFFF;
  const int32_t cls = layerId & ~0xFFF;
  if (number == qeCadPcb::LAYER_TOP) return cls | qeCadPcb::LAYER_BOTTOM;
  if (number == qeCadPcb::LAYER_BOTTOM) return cls | qeCadPcb::LAYER_TOP;
  return layerId;
}

void qePcbInst::Write(qeArchive& archive) const {
  qeCadPcb::Write(archive);
  archive.WriteString(m_geometryName);
  archive.WritePoint(m_position);
  archive.WriteCoordinates(&m_angle, 1);
  archive << static_cast<uint8_t>(m_mirror) << static_cast<uint8_t>(m_fixed);
  archive.WriteString(m_linkName);
}

void qePcbInst::Read(qeArchive& archive) {
  qeCadPcb::Read(archive);
  // The base record comes first in both layouts; only what follows it depends on the version.
  if (archive.GetVersion() < QE_VERSION_CURRENT_BASE) {
    XReadLegacy(archive);
    return;
  }
  uint8_t mirror = 0;
  uint8_t fixed = 0;
  archive.ReadString(m_geometryName);
  archive.ReadPoint(m_position);
  m_angle = ReadFloatOrDouble(archive);
  archive >> mirror >> fixed;
  archive.ReadString(m_linkName);
  m_mirror = mirror != 0;
  m_fixed = fixed != 0;
}

void qePcbInst::XReadLegacy(qeArchive& archive) {
  const uint32_t version = archive.GetVersion();
  // The link name comes before the geometry name here, unlike in the current layout. Version 0
  // holds none of these fields, so the placement stays as it was.
  if (version > kLegacyLinkNameAfter) archive.ReadString(m_linkName);
  if (version == 0) return;
  float angle = 0;
  uint8_t mirror = 0;
  uint8_t fixed = 0;
  archive.ReadString(m_geometryName);
  archive.ReadPoint(m_position);
  archive >> angle >> mirror >> fixed;
  m_angle = angle;
  m_mirror = mirror != 0;
  m_fixed = fixed != 0;
}

void qePcbInst::Reset() {
  qeCadPcb::Reset();
  // The library item is only let go, not deleted, because the instance does not own it.
  m_libItem = nullptr;
  m_geometryName.Empty();
  m_linkName.Empty();
  m_position = qePoint();
  m_angle = 0;
  m_mirror = false;
  m_fixed = false;
}

void qePcbInst::Transform(const qeTransform& t) {
  // Both old coordinates are kept because the first assignment overwrites x, which the second
  // still needs. With the matrix rows (0, -1, 0) and (1, 0, 0), the point (2, 3) goes to (-3, 2);
  // using the new x would give (-3, -3).
  const double x = m_position.x;
  const double y = m_position.y;
  m_position.x = t.m[0] * x + t.m[1] * y + t.m[2];
  m_position.y = t.m[3] * x + t.m[4] * y + t.m[5];
  if (std::fabs(m_position.r) >= kTolerance) m_position.r *= t.scaleX;
  m_angle += t.angle;
  if (t.scaleX < 0 && std::fabs(t.scaleX) >= kTolerance) m_mirror = !m_mirror;
}

void qePcbInst::XUpdateBoundBox() {
  qeTransform t;
  // Success also means that m_libItem is not null, which the next line relies on.
  if (!BuildPlacementTransform(t)) return;
  SetBoundBox(t.GetTransformedRect(m_libItem->GetBoundBox()));
}

void qePcbInst::XComposePlacement(qeTransform& t, const qePcbLib& reference, double f) const {
  t.Translate(m_position.x, m_position.y);
  // The step called last acts on the item's coordinates first, so rotating and then scaling here
  // mirrors before it rotates. For a mirrored item at a counter-clockwise 90 degrees and factor 1,
  // point (1, 0) lands at (0, -1) when mirrored first, but at (0, 1) when rotated first.
  if (qeMirrorsBeforeRotating(reference.GetDesignKind())) {
    t.Rotate(m_angle);
    t.Scale(m_mirror ? -f : f, f);
  } else {
    t.Scale(m_mirror ? -f : f, f);
    t.Rotate(m_angle);
  }
}

bool qePcbInst::BuildPlacementTransform(qeTransform& t) const {
  const qePcbLib* reference = qeAsPcbLib(GetPlacementReference());
  if (m_libItem == nullptr || reference == nullptr) return false;
  double f = qeGetUnitFactor(m_libItem->GetUnit(), reference->GetUnit());
  // The component's scale multiplies the unit factor: a factor of 25.4 and a scale of 2 give 50.8.
  // The cast relies on the type code being that of a qeInstComp.
  if (GetTypeCode() == QE_TYPE_INSTCOMP) f *= static_cast<const qeInstComp*>(this)->GetScale();
  XComposePlacement(t, *reference, f);
  return true;
}

bool qePcbInst::BuildPlacementTransformNoUnits(qeTransform& t) const {
  const qePcbLib* reference = qeAsPcbLib(GetPlacementReference());
  if (m_libItem == nullptr || reference == nullptr) return false;
  const double f =
      GetTypeCode() == QE_TYPE_INSTCOMP ? static_cast<const qeInstComp*>(this)->GetScale() : 1.0;
  XComposePlacement(t, *reference, f);
  return true;
}

void qePcbInst::NormalizeAngle() { m_angle = qeNormalizeAngleValue(m_angle); }

void qePcbInst::SetGeometryName(const qeString& name) {
  m_geometryName = name;
  // The first name given stays as the link name: after "A" and then "B", the geometry name is "B"
  // but LinkLibrary still looks for "A" first.
  if (m_linkName.IsEmpty()) m_linkName = name;
}

qeString qePcbInst::GetLinkName() const {
  return m_linkName.IsEmpty() ? m_geometryName : m_linkName;
}

void qePcbInst::SetX(double x) {
  m_position.x = x;
  XUpdateBoundBox();
}

void qePcbInst::SetY(double y) {
  m_position.y = y;
  XUpdateBoundBox();
}

void qePcbInst::LinkLibrary(const qeMgrPcbLib* manager) {
  if (manager == nullptr) return;
  // The instance's type code decides which kind of library item is searched, so equal names in
  // different kinds do not mix. Pins and vias share the padstacks.
  auto find = [&](const qeString& name) -> qePcbLib* {
    switch (GetTypeCode()) {
      case QE_TYPE_INSTCOMP: return manager->FindItem(QE_TYPE_LIBCOMP, name);
      case QE_TYPE_INSTPAD: return manager->FindItem(QE_TYPE_LIBPAD, name);
      case QE_TYPE_INSTHOLE: return manager->FindItem(QE_TYPE_LIBHOLE, name);
      case QE_TYPE_INSTPIN:
      case QE_TYPE_INSTVIA: return manager->FindItem(QE_TYPE_LIBSTACK, name);
      default: return nullptr;
    }
  };
  qePcbLib* item = nullptr;
  if (!m_linkName.IsEmpty()) item = find(m_linkName);
  if (item == nullptr) item = find(m_geometryName);
  m_libItem = item;
}

void qePcbInst::CopyFrom(const qePcbInst& other) {
  XCopyBase(other, false);
  SetOwner(other.GetOwner());
  SetLayer(other.GetLayer());
  m_libItem = other.m_libItem;
  m_geometryName = other.m_geometryName;
  // An empty link name is stored in the copy as the geometry name, so renaming the copy's geometry
  // later no longer changes its link name.
  m_linkName = other.GetLinkName();
  m_position = other.m_position;
  m_angle = other.m_angle;
  m_mirror = other.m_mirror;
  m_fixed = other.m_fixed;
}

qeObject* qePcbInst::GetPlacementReference() const {
  qeObject* owner = GetOwner();
  if (owner == nullptr) return nullptr;
  // An object inside a placed instance is positioned in the coordinates of that instance's library
  // item, so the item is the reference. It is null while the owner is not linked yet.
  if (qeTypeFamily(owner->GetTypeCode()) == QE_TYPE_PCBINST) {
    const auto* placed = dynamic_cast<const qePcbInst*>(owner);
    return placed != nullptr ? placed->GetLibItem() : nullptr;
  }
  return owner;
}

int qePcbInst::CompareByX(const qePcbInst* a, const qePcbInst* b) {
  if (a->m_position.x > b->m_position.x) return 1;
  if (a->m_position.x < b->m_position.x) return -1;
  return 0;
}

}  // namespace qeLibrary
