/*
 * Handles the base record that a design object's archive data starts with, plus reset, copying and
 * the gathering of property names. Read branches on the archive's version, while Write knows the
 * current form alone. Loading nests through the archive's current owner, which Read takes as its
 * own owner and then replaces with itself.
 */
#include "model/qeObjCad.h"

#include "foundation/qeArchive.h"

namespace qeLibrary {

qeObjCad::qeObjCad(uint32_t typeCode, qeObjCad* owner) : qeObject(typeCode) { SetOwner(owner); }

qeObjCad::~qeObjCad() { qeObjCad::Reset(); }

void qeObjCad::Write(qeArchive& archive) const {
  archive << m_flags;
  archive.WritePoint(m_bounds);
  m_attributes.Write(archive);
}

void qeObjCad::Read(qeArchive& archive) {
  archive.SetPendingCode(0);
  SetOwner(archive.GetCurrentOwner());
  // Must follow the line above, or the object would become its own owner.
  archive.SetCurrentOwner(this);
  if (archive.GetVersion() >= QE_VERSION_CURRENT_BASE) {
    archive >> m_flags;
    archive.ReadPoint(m_bounds);
    m_attributes.Read(archive);
  } else {
    ReadLegacyRecord(archive);
  }
}

void qeObjCad::ReadLegacyRecord(qeArchive& archive) {
  const uint32_t version = archive.GetVersion();
  if (version >= QE_VERSION_LEGACY_ATTRIBUTES) m_attributes.Read(archive);
  // Archives this old give no flags or box, so those keep their values.
  if (version < QE_VERSION_LEGACY_FLAGS) return;
  archive >> m_flags;
  archive.ReadPoint(m_bounds);
  uint32_t present = 0;
  archive >> present;
  if (present == 0 || archive.HasFailed()) return;
  qeCadAttr extra;
  extra.Read(archive);
  m_attributes.MergeFrom(extra);
}

void qeObjCad::Reset() {
  SetOwner(nullptr);
  m_flags = 0;
  m_bounds = qeRect();
}

bool qeObjCad::IsOwnerHighlighted() const {
  const auto* owner = dynamic_cast<const qeObjCad*>(GetOwner());
  return owner != nullptr && (owner->GetTypeCode() & QE_TYPE_DESIGN_BIT) != 0 &&
         (owner->m_flags & FLAG_HIGHLIGHTED) != 0;
}

void qeObjCad::CollectPropertyNames(qePropertyNameMap& names) const {
  const qeTextMap& properties = m_attributes.GetProperties();
  if (properties.GetCount() == 0) return;
  // Objects of the same type code share one inner map, so it is looked up before a new one is
  // made.
  qeContainerMap<qeString, bool>* inner = names.Lookup(GetTypeCode());
  if (inner == nullptr) {
    inner = new qeContainerMap<qeString, bool>();
    names.SetAt(GetTypeCode(), inner);
  }
  for (auto it = properties.GetIterator(); it.GetNode() != nullptr; it++)
    if (!it.GetNode()->key.IsEmpty()) inner->SetAt(it.GetNode()->key, true);
}

// The owner is left alone; a caller that wants it copied sets it itself.
void qeObjCad::XCopyBase(const qeObjCad& other, bool withAttributes) {
  SetTypeCode(other.GetTypeCode());
  m_flags = other.m_flags;
  m_bounds = other.m_bounds;
  if (withAttributes) m_attributes = other.m_attributes;
}

}  // namespace qeLibrary
