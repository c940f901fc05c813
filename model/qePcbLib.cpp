/*
 * Holds what library items have in common and creates placed instances from them. The design kind
 * stored here decides, through the two tests at the top, how placements are composed and flipped.
 * CreateInstance picks the instance class from the item's type code, then fills in placement, item
 * and name.
 */
#include "model/qePcbLib.h"

#include <cmath>

#include "foundation/qeArchive.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibStack.h"

namespace qeLibrary {

namespace {

// 0x00030000 gives 3. DESIGN_KIND_NONE, 0x1000000, has its bit above the mask and gives 0, which
// matches neither test below.
int32_t KindByte(int32_t designKind) { return (designKind >> 16) & 0xFF; }

}  // namespace

bool qeMirrorsBeforeRotating(int32_t designKind) {
  const int32_t k = KindByte(designKind);
  return k == 0x01 || k == 0x03 || k == 0x07;
}

bool qeFlipNegatesAngle(int32_t designKind) {
  const int32_t k = KindByte(designKind);
  // Kind 0x07 is left out here although it mirrors before rotating, so the two tests cannot stand
  // in for each other.
  return k == 0x01 || k == 0x03;
}

void qePcbLib::Write(qeArchive& archive) const {
  qeCadPcb::Write(archive);
  archive << m_designKind << m_unit;
  archive.WritePoint(m_origin);
  archive.WriteString(m_name);
}

void qePcbLib::Read(qeArchive& archive) {
  qeCadPcb::Read(archive);
  archive >> m_designKind >> m_unit;
  archive.ReadPoint(m_origin);
  archive.ReadString(m_name);
}

void qePcbLib::Reset() {
  qeCadPcb::Reset();
  m_designKind = DESIGN_KIND_NONE;
  m_unit = 1;
  m_origin = qePoint();
  m_name.Empty();
}

bool qePcbLib::Equals(const qePcbLib& other) const {
  // Only these common fields are compared; items holding different children can still be equal.
  return GetTypeCode() == other.GetTypeCode() && GetLayer() == other.GetLayer() &&
         m_designKind == other.m_designKind && m_unit == other.m_unit &&
         m_origin == other.m_origin && qeCompareText(m_name, other.m_name) == 0;
}

void qePcbLib::CopyFrom(const qePcbLib& other) {
  XCopyBase(other, false);
  SetOwner(other.GetOwner());
  SetLayer(other.GetLayer());
  m_designKind = other.m_designKind;
  m_unit = other.m_unit;
  m_origin = other.m_origin;
  m_name = other.m_name;
}

qePcbInst* qePcbLib::CreateInstance(double x, double y, double angle, bool mirror, bool fixed) {
  qePcbInst* instance = nullptr;
  switch (GetTypeCode()) {
    case QE_TYPE_LIBCOMP: instance = new qeInstComp(); break;
    case QE_TYPE_LIBSTACK:
      // The type code must belong to a real qeLibStack for this cast to hold.
      if ((static_cast<const qeLibStack*>(this)->GetKindFlags() & qeLibStack::KIND_PIN) != 0)
        instance = new qeInstPin();
      else
        instance = new qeInstVia();
      break;
    case QE_TYPE_LIBPAD: instance = new qeInstPad(); break;
    case QE_TYPE_LIBHOLE: instance = new qeInstHole(); break;
    default: return nullptr;
  }
  instance->SetPosition(qePoint(x, y));
  instance->SetAngle(angle);
  instance->SetMirror(mirror);
  instance->SetFixed(fixed);
  // The instance keeps a plain pointer to this item, so it has to be relinked or removed before
  // the item is deleted.
  instance->SetLibItem(this);
  // This also fills the link name if that is still empty, so a later LinkLibrary can find the item
  // by name.
  instance->SetGeometryName(m_name);
  return instance;
}

}  // namespace qeLibrary
