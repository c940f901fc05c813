/*
 * Saves and loads schematic objects as typed records and answers which sheet or instance owns an
 * object. Writing puts the type code in front of the object's own record; reading takes the
 * pending code, looks up the class in a table and lets that class read the rest. Item lists are
 * built on the same pair of functions, so the two directions must agree on which codes count as
 * records. The owner lookups follow the owner pointers upward and change nothing.
 */
#include "model/qeSchObject.h"

#include "model/qeSchLib.h"
#include "model/qeSchReview.h"
#include "model/qeSchematic.h"

namespace qeLibrary {

qeCadSch* qeCadSch::Clone() const {
  auto* copy = new qeCadSch();
  // The copy names the source's owner but is not added to any list of that owner; whoever takes it
  // in sets the owner anew.
  copy->XCopySch(*this, false);
  return copy;
}

void qeCadSch::XCopySch(const qeCadSch& other, bool withAttributes) {
  XCopyBase(other, withAttributes);
  SetOwner(other.GetOwner());
}

qeSchSheet* qeCadSch::GetSheet() const {
  for (auto* owner = dynamic_cast<qeObjCad*>(GetOwner()); owner != nullptr;
       owner = dynamic_cast<qeObjCad*>(owner->GetOwner())) {
    const uint32_t code = owner->GetTypeCode();
    // The upper half of the code marks the family: 0x01030007 masks to 0x01030000. The walk starts
    // at the owner, so a sheet never gets itself as the answer.
    if ((code & 0xFFFF0000u) != QE_TYPE_CADSCH) return nullptr;
    if (code == QE_TYPE_SCHSHEET) return static_cast<qeSchSheet*>(owner);
  }
  return nullptr;
}

qeSchInst* qeCadSch::GetOwnerSchInst() const {
  auto* owner = dynamic_cast<qeObjCad*>(GetOwner());
  if (owner == nullptr || owner->GetTypeCode() != QE_TYPE_SCHINST) return nullptr;
  return static_cast<qeSchInst*>(owner);
}

bool WriteSchObject(qeArchive& archive, const qeCadSch& object) {
  if (!qeIsSchRecordCode(object.GetTypeCode())) return false;
  archive << object.GetTypeCode();
  object.Write(archive);
  return true;
}

namespace {

// How ReadSchObject makes an object of one class.
struct SchClass {
  bool (*isClass)(const qeCadSch*);
  qeCadSch* (*create)();
};

template <class T>
SchClass ClassOf() {
  // typeid compares the exact class, so an object of a derived class does not count as T.
  return {[](const qeCadSch* o) { return typeid(*o) == typeid(T); },
          []() -> qeCadSch* { return new T(); }};
}

// Indexed by the code's low byte, 1 to 12.
const SchClass* FindClass(uint32_t code) {
  // The order of the entries must follow the order of the type codes, because the position is the
  // only link between a code and its class.
  static const SchClass classes[] = {
      ClassOf<qeSchematic>(), ClassOf<qeSchShape>(),  ClassOf<qeSchSheet>(),
      ClassOf<qeSchLabel>(),  ClassOf<qeSchDot>(),    ClassOf<qeSchLib>(),
      ClassOf<qeSchInst>(),   ClassOf<qeSchPin>(),    ClassOf<qeSchReview>(),
      ClassOf<qeSchSameNet>(), ClassOf<qeSchNet>(),   ClassOf<qeSchNetSeg>(),
  };
  if (!qeIsSchRecordCode(code)) return nullptr;
  // Code 0x01030007 gives index 6, which is qeSchInst. The range check above keeps the index
  // inside the table.
  return &classes[code - QE_TYPE_SCHEMATIC];
}

}  // namespace

void ReadSchObject(qeArchive& archive, qeCadSch*& slot) {
  const SchClass* cls = FindClass(qeReadPendingCode(archive));
  if (cls == nullptr) return;  // 0 or a code of no schematic class: stays pending
  qeReadChildWith<qeCadSch>(archive, slot, cls->isClass, cls->create);
}

void qeWriteSchItems(qeArchive& archive, const qeContainerVector<qeCadSch*>& items) {
  int32_t count = 0;
  // Counts by the same test that WriteSchObject applies. An instance, a null and an object with a
  // foreign code give count 1 and one record; a different test here would put the reader out of
  // step.
  for (int32_t i = 0; i < items.GetCount(); ++i)
    if (items.GetAt(i) != nullptr && qeIsSchRecordCode(items.GetAt(i)->GetTypeCode())) ++count;
  archive << count;
  for (int32_t i = 0; i < items.GetCount(); ++i)
    if (items.GetAt(i) != nullptr) WriteSchObject(archive, *items.GetAt(i));
}

// The closing pass runs from the back, so that removing a slot does not shift the ones still to be
// checked.
void qeReadSchItems(qeArchive& archive, qeContainerVector<qeCadSch*>& items) {
  qeDeleteAll(items);
  const int32_t count = archive.ReadCount(4);
  items.Allocate(count > 0 ? count : 0);
  for (int32_t i = 0; i < items.GetCount() && !archive.HasFailed(); ++i) {
    ReadSchObject(archive, items.GetAt(i));
    // Records carry no length: a code nobody reads cannot be skipped.
    if (qeStopOnPendingCode(archive)) break;
  }
  // Slots left empty by a stopped read are dropped.
  for (int32_t i = items.GetCount() - 1; i >= 0; --i)
    if (items.GetAt(i) == nullptr) items.RemoveAt(i);
}

}  // namespace qeLibrary
