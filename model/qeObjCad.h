// qeObjCad, the base of every design object: flags, bounding box and named
// texts on top of qeObject's id, type code and owner, and the first fields of
// every object's archive record.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeObject.h"
#include "geometry/qeRect.h"
#include "model/qeCadAttr.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

class qeTransform;

// Per type code, the property names that occur (the caller owns the inner
// maps).
using qePropertyNameMap = qeContainerMap<uint32_t, qeContainerMap<qeString, bool>*>;

class qeObjCad : public qeObject {
 public:
  // Flag bits kept in step with the selection manager's lists.
  static constexpr uint32_t FLAG_SELECTED = 1;
  static constexpr uint32_t FLAG_HIGHLIGHTED = 2;
  static constexpr uint32_t FLAG_HIDDEN = 8;

  ~qeObjCad() override;

  // Base record: flags, bounding box (four doubles), attribute record.
  void Write(qeArchive& archive) const override;
  // Consumes the pending type code, takes the archive's current owner as
  // owner and becomes the current owner itself (the routine that read this
  // object restores it), then reads the base record in the form of the
  // archive's version.
  void Read(qeArchive& archive) override;
  // Owner null, flags 0, bounding box zero; attributes, id and code stay.
  virtual void Reset();
  virtual bool IsPlain() const { return m_flags == 0; }
  // The owner is a design object whose highlight bit is set.
  virtual bool IsOwnerHighlighted() const;
  virtual void Transform(const qeTransform& transform) = 0;
  virtual void XUpdateBoundBox() = 0;

  uint32_t GetFlags() const { return m_flags; }
  void SetFlags(uint32_t flags) { m_flags = flags; }
  // Working mark of the selection manager's picks: a pick's duplicate check
  // stamps listed objects with its own generation instead of keeping a set
  // of them. Not part of the record and meaningless outside a pick.
  uint32_t GetPickMark() const { return m_pickMark; }
  void SetPickMark(uint32_t mark) { m_pickMark = mark; }
  const qeRect& GetBoundBox() const { return m_bounds; }
  void SetBoundBox(const qeRect& bounds) { m_bounds = bounds; }

  qeCadAttr& GetAttributes() { return m_attributes; }
  const qeCadAttr& GetAttributes() const { return m_attributes; }
  // The program's own attribute under the key, empty when absent.
  qeString GetAttribute(const qeString& key) const { return m_attributes.GetAttribute(key); }
  // The design property under the key, empty when absent.
  qeString GetAttributeValue(const qeString& key) const {
    return m_attributes.GetPropertyValue(key);
  }
  qeTextMap::Iterator GetAttributeIterator() const { return m_attributes.GetPropertyIterator(); }
  // Notes every non-empty property key under this object's type code,
  // creating the code's inner map when the object has properties.
  void CollectPropertyNames(qePropertyNameMap& names) const;

 protected:
  explicit qeObjCad(uint32_t typeCode, qeObjCad* owner = nullptr);
  // Copies flags and bounding box (and the code); attributes only when asked.
  void XCopyBase(const qeObjCad& other, bool withAttributes);

  // The record of archives older than QE_VERSION_CURRENT_BASE.
  void ReadLegacyRecord(qeArchive& archive);

 private:
  uint32_t m_flags = 0;
  // Fills the padding before the bounding box: no extra memory per object.
  uint32_t m_pickMark = 0;
  qeRect m_bounds;
  qeCadAttr m_attributes;
};

}  // namespace qeLibrary
