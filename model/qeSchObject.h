// qeCadSch, the base of every schematic object, and the typed records
// through which schematic objects travel in the document archive: a 32-bit
// type code (0x01030001 to 0x0103000C) followed by the object's own record.
#pragma once

#include <cstdint>

#include "foundation/qeArchive.h"
#include "foundation/qeContainerVector.h"
#include "model/qeObjCad.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

class qeSchSheet;
class qeSchInst;

// Archive versions (yyyymmdd) at which schematic records changed.
// Wire segments carry their name in archives later than this.
constexpr uint32_t QE_VERSION_SCH_SEGNAME_AFTER = 20180619;
// Instances and symbols carry their library id in archives later than this.
constexpr uint32_t QE_VERSION_SCH_LIBID_AFTER = 20180725;
// Instances carry their scale in archives later than this.
constexpr uint32_t QE_VERSION_SCH_SCALE_AFTER = 20181120;
// Symbols carry their flag byte from this version.
constexpr uint32_t QE_VERSION_SCH_SYMBOL_FLAG = 20191210;

// Pin and connection comparisons on a sheet.
constexpr double QE_SCH_TOLERANCE = 4e-6;

class qeCadSch : public qeObjCad {
 public:
  explicit qeCadSch(qeObjCad* owner = nullptr) : qeObjCad(QE_TYPE_CADSCH, owner) {}

  // The qeObjCad record.
  void Write(qeArchive& archive) const override { qeObjCad::Write(archive); }
  void Read(qeArchive& archive) override { qeObjCad::Read(archive); }
  void Reset() override { qeObjCad::Reset(); }
  void Transform(const qeTransform&) override {}
  void XUpdateBoundBox() override {}
  // Multiplies the object's coordinates by the factor.
  virtual void Scale(double) {}
  // Base fields only.
  qeCadSch* Clone() const override;

  // The sheet that holds the object: the first owner up the chain with the
  // sheet code; null when the chain leaves the schematic family first.
  qeSchSheet* GetSheet() const;
  // The owner when it is an instance, else null.
  qeSchInst* GetOwnerSchInst() const;

 protected:
  qeCadSch(uint32_t typeCode, qeObjCad* owner) : qeObjCad(typeCode, owner) {}
  // Code, owner, flags and bounding box; attributes only when asked.
  void XCopySch(const qeCadSch& other, bool withAttributes);
};

// Codes that schematic records carry.
inline bool qeIsSchRecordCode(uint32_t code) {
  return code >= QE_TYPE_SCHEMATIC && code <= QE_TYPE_SCHNETSEG;
}

// The code and the record when the object's code is a schematic record code;
// nothing otherwise (false). The object must not be null.
bool WriteSchObject(qeArchive& archive, const qeCadSch& object);
// Reads the pending (or next) code and the record of the class of that code
// into the slot. A code of 0 leaves the slot alone; a code outside the
// schematic family creates nothing and stays pending.
void ReadSchObject(qeArchive& archive, qeCadSch*& slot);

// Per-class reader: a code of 0 leaves the slot alone; any other pending code
// is read as a record of T into the slot (an object of T there is reset and
// reused, an object of another class replaced).
template <class T>
void qeReadSchChild(qeArchive& archive, T*& slot) {
  qeReadChild<T>(archive, slot);
}

// Vector record: a 32-bit count, then per slot the code and record, or a
// 32-bit 0 for a null slot.
template <class T>
void qeWriteSchVector(qeArchive& archive, const qeContainerVector<T*>& list) {
  qeWriteOptionalList(archive, list);
}
// Sizes the vector to the count with null slots and fills each through the
// per-class reader of T; every object read gets `owner` as its owner. The
// objects already in the vector are deleted first.
template <class T>
void qeReadSchVector(qeArchive& archive, qeContainerVector<T*>& list, qeObject* owner) {
  for (int32_t i = 0; i < list.GetCount(); ++i) delete list.GetAt(i);
  list.RemoveAll();
  qeReadOptionalList(archive, list);
  for (int32_t i = 0; i < list.GetCount(); ++i)
    if (list.GetAt(i) != nullptr) list.GetAt(i)->SetOwner(owner);
}

// Item list of sheets and nets: the count of the items with a schematic
// record code, then each one's code and record.
void qeWriteSchItems(qeArchive& archive, const qeContainerVector<qeCadSch*>& items);
// Deletes the items, sizes the vector to the count and reads each slot with
// ReadSchObject. A code nothing can read stops the read of the document.
void qeReadSchItems(qeArchive& archive, qeContainerVector<qeCadSch*>& items);

// Deletes every object of the vector and empties it.
template <class T>
void qeDeleteAll(qeContainerVector<T*>& list) {
  for (int32_t i = 0; i < list.GetCount(); ++i) delete list.GetAt(i);
  list.RemoveAll();
}

}  // namespace qeLibrary
